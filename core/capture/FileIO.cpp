/*
 * Reads, writes and describes files for the capture code. openRegular looks at a path with stat,
 * opens it non-blocking, and checks the opened descriptor again before any read, so nothing but a
 * regular file is read. readOwnFile is stricter: it refuses links and files owned by another user.
 * UnsafePathError's factories build the text that what() returns. The FileTypeProbe hook can stand
 * in for the type check that both readers use.
 */
#include "core/capture/FileIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace harkwell {

namespace {

// Shared by every reader; setFileTypeProbe replaces it, and nullptr restores the real check.
FileIOTesting::FileTypeProbe fileTypeProbe = nullptr;

FileType judge(const std::string& path, const struct stat& status) {
    return fileTypeProbe != nullptr ? fileTypeProbe(path, status) : fileTypeOf(status.st_mode);
}

// openRegularFile, leaving the opened file's status in `status`.
FileDescriptor openRegular(const std::string& path, struct stat& status) {
    // Judge the file before opening it: opening a device can have effects of
    // its own, and opening a pipe for reading waits for a writer.
    if (::stat(path.c_str(), &status) != 0) throw FileSystemError("open", path, errno);
    // Checked before the file is opened, so no device is opened and no open waits on a pipe.
    if (FileType type = judge(path, status); type != FileType::regular) throw NotRegularFileError(path, type);

    // O_NONBLOCK and a second look at what was opened: the name may have been
    // swapped for a pipe in between.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) throw FileSystemError("open", path, errno);
    if (::fstat(fd.get(), &status) != 0) throw FileSystemError("stat", path, errno);
    // Checks the opened descriptor again, because the name may now point at another file than the
    // one stat saw.
    if (FileType type = judge(path, status); type != FileType::regular) throw NotRegularFileError(path, type);
    int flags = ::fcntl(fd.get(), F_GETFL);
    // Clears O_NONBLOCK for later reads; when F_GETFL fails, the descriptor stays non-blocking.
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace

std::string errnoText(int errnoValue) {
    // The generic category's message is strerror's text, without its
    // shared buffer.
    return std::generic_category().message(errnoValue);
}

int writeAll(int fd, std::string_view bytes) noexcept {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        // A write of zero bytes gives EIO, so the loop cannot spin without making progress.
        return written < 0 ? errno : EIO;
    }
    return 0;
}

FileType fileTypeOf(mode_t mode) {
    if (S_ISREG(mode)) return FileType::regular;
    if (S_ISDIR(mode)) return FileType::directory;
    if (S_ISFIFO(mode)) return FileType::namedPipe;
    if (S_ISSOCK(mode)) return FileType::socket;
    if (S_ISCHR(mode)) return FileType::characterDevice;
    if (S_ISBLK(mode)) return FileType::blockDevice;
    return FileType::other;
}

std::string_view describe(FileType type) {
    switch (type) {
        case FileType::regular: return "a regular file";
        case FileType::directory: return "a folder";
        case FileType::namedPipe: return "a named pipe";
        case FileType::socket: return "a socket";
        case FileType::characterDevice: return "a character device";
        case FileType::blockDevice: return "a block device";
        // Falls through to the generic "a special file" text.
        case FileType::other: break;
    }
    return "a special file";
}

UnsafePathError::UnsafePathError(std::string path, Reason reason, int errnoValue, std::string text)
    : FileSystemError("open", std::move(path), errnoValue), reason_(reason), text_(std::move(text)) {}

UnsafePathError UnsafePathError::symbolicLink(std::string path) {
    std::string text = path + " is a symbolic link; Harkwell does not follow links in its data folder";
    return {std::move(path), Reason::symbolicLink, ELOOP, std::move(text)};
}

UnsafePathError UnsafePathError::notRegularFile(std::string path, FileType type) {
    std::string text = path + " is " + std::string(describe(type)) + ", not a regular file";
    return {std::move(path), Reason::notRegularFile, EINVAL, std::move(text)};
}

UnsafePathError UnsafePathError::otherOwner(std::string path, uid_t owner) {
    std::string text = path + " belongs to another user (uid " + std::to_string(owner) +
                       "); Harkwell uses only files and folders of its own";
    return {std::move(path), Reason::otherOwner, EPERM, std::move(text)};
}

UnsafePathError UnsafePathError::sharedFolder(std::string path) {
    std::string text = path + " is a folder shared with other users; Harkwell keeps its data in a private folder";
    return {std::move(path), Reason::sharedFolder, EPERM, std::move(text)};
}

UnsafePathError UnsafePathError::notMadePrivate(std::string path, int errnoValue) {
    std::string text = path + " can be written by other users and could not be made private: " + errnoText(errnoValue);
    return {std::move(path), Reason::notMadePrivate, errnoValue, std::move(text)};
}

struct stat requireOwnRegularFile(int fd, const std::string& path) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw FileSystemError("stat", path, errno);
    if (FileType type = fileTypeOf(status.st_mode); type != FileType::regular) {
        throw UnsafePathError::notRegularFile(path, type);
    }
    // The owner is compared with the effective user ID, the one the process acts as.
    if (status.st_uid != ::geteuid()) throw UnsafePathError::otherOwner(path, status.st_uid);
    return status;
}

std::optional<FileID> FileID::of(int fd) {
    struct stat status {};
    // Uses fstat on the descriptor, while the path overload uses lstat, so a link is identified as
    // itself.
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return FileID{status.st_dev, status.st_ino};
}

std::optional<FileID> FileID::of(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return FileID{status.st_dev, status.st_ino};
}

NotRegularFileError::NotRegularFileError(std::string path, FileType type)
    : FileSystemError("open", std::move(path), type == FileType::directory ? EISDIR : EINVAL), type_(type) {}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    // Without this check, moving into itself would close the descriptor it is about to keep.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() noexcept {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

// Leaves the object empty even if close fails, so the destructor never closes the same number
// again.
int FileDescriptor::close() noexcept {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
}

FileDescriptor openRegularFile(const std::string& path) {
    struct stat status {};
    return openRegular(path, status);
}

namespace {

std::string readAll(const FileDescriptor& fd, const std::string& path, const struct stat& status) {
    std::string data;
    // st_size only sets the reserve; reading goes on to end of file, so a file that grows or
    // shrinks is still read whole.
    if (status.st_size > 0) data.reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            data.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        throw FileSystemError("read", path, errno);
    }
    return data;
}

}  // namespace

std::string readWholeFile(const std::string& path) {
    struct stat status {};
    return readWholeFile(path, status);
}

std::string readWholeFile(const std::string& path, struct stat& status) {
    FileDescriptor fd = openRegular(path, status);
    return readAll(fd, path, status);
}

std::string readOwnFile(const std::string& path) {
    // Looked at first, so a device or a pipe under the name is never opened.
    struct stat status {};
    // lstat, so a link is seen as a link and not as the file it points to.
    if (::lstat(path.c_str(), &status) != 0) throw FileSystemError("open", path, errno);
    if (S_ISLNK(status.st_mode)) throw UnsafePathError::symbolicLink(path);
    if (FileType type = judge(path, status); type != FileType::regular) {
        throw UnsafePathError::notRegularFile(path, type);
    }
    // O_NOFOLLOW makes open fail with ELOOP if a link has taken the name since the lstat.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        if (errno == ELOOP) throw UnsafePathError::symbolicLink(path);
        throw FileSystemError("open", path, errno);
    }
    // The owner and type are checked on the open descriptor, so the file that is read is the file
    // that was checked.
    return readAll(fd, path, requireOwnRegularFile(fd.get(), path));
}

namespace FileIOTesting {
void setFileTypeProbe(FileTypeProbe probe) { fileTypeProbe = probe; }
}  // namespace FileIOTesting

}  // namespace harkwell
