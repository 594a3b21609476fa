#include "core/capture/FileIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace harkwell {

namespace {

FileIOTesting::FileTypeProbe fileTypeProbe = nullptr;

FileType judge(const std::string& path, const struct stat& status) {
    return fileTypeProbe != nullptr ? fileTypeProbe(path, status) : fileTypeOf(status.st_mode);
}

// openRegularFile, leaving the opened file's status in `status`.
FileDescriptor openRegular(const std::string& path, struct stat& status) {
    // Judge the file before opening it: opening a device can have effects of
    // its own, and opening a pipe for reading waits for a writer.
    if (::stat(path.c_str(), &status) != 0) throw FileSystemError("open", path, errno);
    if (FileType type = judge(path, status); type != FileType::regular) throw NotRegularFileError(path, type);

    // O_NONBLOCK and a second look at what was opened: the name may have been
    // swapped for a pipe in between.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) throw FileSystemError("open", path, errno);
    if (::fstat(fd.get(), &status) != 0) throw FileSystemError("stat", path, errno);
    if (FileType type = judge(path, status); type != FileType::regular) throw NotRegularFileError(path, type);
    int flags = ::fcntl(fd.get(), F_GETFL);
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
        case FileType::other: break;
    }
    return "a special file";
}

NotRegularFileError::NotRegularFileError(std::string path, FileType type)
    : FileSystemError("open", std::move(path), type == FileType::directory ? EISDIR : EINVAL), type_(type) {}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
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

int FileDescriptor::close() noexcept {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
}

FileDescriptor openRegularFile(const std::string& path) {
    struct stat status {};
    return openRegular(path, status);
}

std::string readWholeFile(const std::string& path) {
    struct stat status {};
    return readWholeFile(path, status);
}

std::string readWholeFile(const std::string& path, struct stat& status) {
    FileDescriptor fd = openRegular(path, status);
    std::string data;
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

namespace FileIOTesting {
void setFileTypeProbe(FileTypeProbe probe) { fileTypeProbe = probe; }
}  // namespace FileIOTesting

}  // namespace harkwell
