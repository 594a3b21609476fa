#pragma once
// A disk that fills up and frees again, for tests. SQLite reaches the disk
// only through its OS layer (the VFS); this one passes every call to the
// platform's own, except that while the disk is full every write answers
// SQLITE_FULL, exactly as the platform's layer answers a write that fails
// with ENOSPC. Every connection opened without naming a VFS uses it once it
// is installed, so the code under test opens its files as it always does.

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace harkwell::testing {

class FullDisk {
public:
    // Installs the layer as the process's default (once) and starts with a
    // disk that has room.
    FullDisk() {
        static const bool installed = install();
        (void)installed;
        full() = false;
    }
    ~FullDisk() { full() = false; }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    void fill() { full() = true; }
    void free() { full() = false; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;  // the platform's file, in the bytes after this record
    };

    static std::atomic<bool>& full() {
        static std::atomic<bool> value{false};
        return value;
    }
    static sqlite3_vfs*& platform() {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (full()) return SQLITE_FULL;
        return real(file)->pMethods->xWrite(real(file), data, amount, offset);
    }

    static const sqlite3_io_methods* methods() {
        static const sqlite3_io_methods value = {
            3,
            [](sqlite3_file* f) {
                int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
                f->pMethods = nullptr;
                return rc;
            },
            [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), d, n, o); },
            write,
            [](sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); },
            [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
            [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xLock(real(f), lock); },
            [](sqlite3_file* f, int lock) { return real(f)->pMethods->xUnlock(real(f), lock); },
            [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
            [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
            [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
            [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
            [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            },
            [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            },
            [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); },
            [](sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); },
            [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) {
                return real(f)->pMethods->xFetch(real(f), o, n, out);
            },
            [](sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); },
        };
        return &value;
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        auto* wrapper = reinterpret_cast<File*>(file);
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        std::memset(wrapper->real, 0, static_cast<size_t>(platform()->szOsFile));
        int rc = platform()->xOpen(platform(), name, wrapper->real, flags, outFlags);
        // SQLite closes a file only when its methods are set, also after a failed open.
        wrapper->base.pMethods = wrapper->real->pMethods != nullptr ? methods() : nullptr;
        return rc;
    }

    static bool install() {
        platform() = sqlite3_vfs_find(nullptr);
        if (platform() == nullptr || platform()->iVersion < 2) throw std::runtime_error("no SQLite VFS to wrap");
        static sqlite3_vfs vfs;
        vfs = *platform();
        vfs.zName = "harkwell-full-disk";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + platform()->szOsFile;
        vfs.xOpen = open;
        vfs.pNext = nullptr;
        if (sqlite3_vfs_register(&vfs, 1) != SQLITE_OK) throw std::runtime_error("the full-disk VFS was refused");
        return true;
    }
};

}  // namespace harkwell::testing
