/*
 * Hold() keeps a non-blocking exclusive flock through the open descriptor fd_, and takes a new one
 * when the path no longer names that file.
 */
#include "Host/Native/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Compares device and inode; the open descriptor keeps its inode from being reused by a newer
// file.
bool DirectoryLock::HeldFileIsNamed() const {
    struct stat held {
    }, named{};
    return fstat(fd_, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool DirectoryLock::Hold() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0 && HeldFileIsNamed()) return true;
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close(), which may change errno.
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        if (!taken) return true;
        // Another game holds the file the directory names now: ours no longer counts.
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return false;
    }
    // The old descriptor goes only once the new file is locked.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

void DirectoryLock::Release() {
    std::lock_guard lock(mutex_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}
