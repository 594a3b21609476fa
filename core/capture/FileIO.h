#pragma once
// The few file operations every layer needs: reading a whole file, writing a
// whole buffer, and the text of an errno value. Reading refuses anything but a
// regular file, and never blocks on opening: a named pipe without a writer
// would hold the caller forever, and a device node is never a file we mean to
// read, back up or replace.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/capture/HarkwellPaths.h"

namespace harkwell {

// The C library's text for an errno value ("No such file or directory").
std::string errnoText(int errnoValue);

// Writes every byte of `bytes` to `fd`, repeating short writes and writes
// interrupted by a signal. Returns 0, or the errno of the write that failed
// (EIO for a write that reports no progress, which would otherwise spin).
int writeAll(int fd, std::string_view bytes) noexcept;

enum class FileType { regular, directory, namedPipe, socket, characterDevice, blockDevice, other };

FileType fileTypeOf(mode_t mode);
// "a folder", "a named pipe", "a socket", "a character device", "a block
// device", "a special file"; "a regular file" for the one kind we accept.
std::string_view describe(FileType type);

// Something other than a regular file where one was to be read. errnoValue()
// is EISDIR for a folder and EINVAL for everything else.
class NotRegularFileError : public FileSystemError {
public:
    NotRegularFileError(std::string path, FileType type);
    FileType type() const { return type_; }

private:
    FileType type_;
};

// A file or folder of Harkwell's own that it must not use as it stands: a
// symbolic link where a file or folder of ours belongs, something other than
// a regular file, one that belongs to another user, or a folder that others
// may write in and that cannot be made private. The text says which; the
// hook's log and the app show it.
class UnsafePathError : public FileSystemError {
public:
    enum class Reason { symbolicLink, notRegularFile, otherOwner, sharedFolder, notMadePrivate };

    static UnsafePathError symbolicLink(std::string path);
    static UnsafePathError notRegularFile(std::string path, FileType type);
    static UnsafePathError otherOwner(std::string path, uid_t owner);
    // A folder others may write in that is shared by design (its sticky bit
    // is set, like /tmp): never ours to tighten.
    static UnsafePathError sharedFolder(std::string path);
    static UnsafePathError notMadePrivate(std::string path, int errnoValue);

    Reason reason() const { return reason_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    UnsafePathError(std::string path, Reason reason, int errnoValue, std::string text);
    Reason reason_;
    std::string text_;
};

// Refuses the open file `fd` (found at `path`) unless it is a regular file
// that belongs to this process's user; returns its status. Throws
// UnsafePathError, or FileSystemError("stat").
struct stat requireOwnRegularFile(int fd, const std::string& path);

// Which file a name or an open descriptor reaches, by device and inode: a
// file removed, replaced or moved away leaves its name to another.
struct FileID {
    dev_t device = 0;
    ino_t inode = 0;

    // The open file `fd`; nullopt when fstat fails.
    static std::optional<FileID> of(int fd);
    // The entry at `path` itself, a symbolic link not followed; nullopt
    // (errno saying why) when lstat fails.
    static std::optional<FileID> of(const std::string& path);
    // Whether the entry at `path` (a link not followed) is this file.
    bool isAt(const std::string& path) const { return of(path) == *this; }

    bool operator==(const FileID&) const = default;
};

// An owned descriptor, closed when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) noexcept : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    int release() noexcept;
    // Closes now and returns close()'s result: a failed close can mean lost data.
    int close() noexcept;

private:
    int fd_;
};

// Opens a regular file (symbolic links followed) for reading, close-on-exec.
// Throws FileSystemError with the errno of the failed call ("open", "stat"),
// or NotRegularFileError; a named pipe, socket or device is refused before it
// is ever opened in blocking mode.
FileDescriptor openRegularFile(const std::string& path);

// The whole content of a file of our own in a folder of ours (a spool
// segment): a symbolic link is never followed, and anything but a regular
// file of this user is refused before it is read. Throws UnsafePathError, or
// FileSystemError ("open", "stat", "read").
std::string readOwnFile(const std::string& path);

// The whole content of a regular file. Throws as openRegularFile, and
// FileSystemError("read") when reading fails.
std::string readWholeFile(const std::string& path);
// The same, leaving the status of the file that was read in `status`.
std::string readWholeFile(const std::string& path, struct stat& status);

namespace FileIOTesting {
// Decides the type of a file about to be read, from its status. Tests set
// one to stand a regular file in for a device node they must never touch;
// nullptr restores the real judgement. Set it only while no other thread
// reads files.
using FileTypeProbe = FileType (*)(const std::string& path, const struct stat& status);
void setFileTypeProbe(FileTypeProbe probe);
}  // namespace FileIOTesting

}  // namespace harkwell
