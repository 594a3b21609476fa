#include "core/capture/AtomicWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/capture/Uuid.h"

namespace harkwell {

namespace fs = std::filesystem;

int writeNewFile(const std::string& path, std::string_view bytes, mode_t mode) noexcept {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno;
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fchmod(fd, mode) != 0) error = errno;
    // The data must be on disk before a rename makes it the file others read.
    while (error == 0 && ::fsync(fd) != 0) {
        if (errno != EINTR) error = errno;
    }
    if (error != 0) {
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

void syncFolder(const std::string& folder) noexcept {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

namespace {

// Renaming over a device node or a pipe would swap a system object for a
// text file. What cannot be looked at is left to the write to report.
void requireRegularOrMissing(const std::string& path) {
    try {
        openRegularFile(path);
    } catch (const NotRegularFileError&) {
        throw;
    } catch (const FileSystemError&) {
    }
}

}  // namespace

void writeFileAtomically(std::string_view text, const std::string& destination, mode_t mode, const PlaceFile& place) {
    requireRegularOrMissing(destination);
    const fs::path target(destination);
    const fs::path folder = target.parent_path();
    const std::string temporary =
        (folder / ("." + target.filename().string() + ".harkwell-" + Uuid::random().string() + ".tmp")).string();

    if (int error = writeNewFile(temporary, text, mode)) {
        if (error != EEXIST) ::unlink(temporary.c_str());
        throw FileSystemError("write", destination, error);
    }
    int error = 0;
    try {
        error = place ? place(temporary, destination)
                      : (::rename(temporary.c_str(), destination.c_str()) == 0 ? 0 : errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        throw FileSystemError("rename", destination, error);
    }
    syncFolder(folder.string());
}

}  // namespace harkwell
