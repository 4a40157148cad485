#pragma once
// The lock of a data directory: settings.lock, held with flock for as long as this game may write
// there. The file can be deleted or replaced under a running game, so "held" is checked against the
// file the directory names now, not only the one opened at start. Safe to call from any thread.
#include <mutex>
#include <string>

class DirectoryLock {
public:
    explicit DirectoryLock(std::string path) : path_(std::move(path)) {}
    ~DirectoryLock() { Release(); }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Holds the lock of the file at the path now, making the file where it is missing: true while no
    // other game holds it. Where no lock file can be made (read-only storage) nothing is written
    // either, so that counts as held.
    bool Hold();
    void Release();

private:
    bool HeldFileIsNamed() const;  // mutex_ held

    const std::string path_;
    std::mutex mutex_;
    int fd_ = -1;
};
