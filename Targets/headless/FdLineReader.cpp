#include "Targets/headless/FdLineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

bool FdLineReader::Next(std::string& line) {
    for (;;) {
        const size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line.assign(buffer_, 0, end);
            buffer_.erase(0, end + 1);
            return true;
        }
        if (ended_ || !Fill()) {
            // A last line without its newline still counts, as with std::getline; half a line
            // cut off by a wake-up does not.
            if (buffer_.empty() || woken_) return false;
            line.swap(buffer_);
            buffer_.clear();
            ended_ = true;
            return true;
        }
    }
}

// Reads what is there; false at the end of input, on an error, or when woken.
bool FdLineReader::Fill() {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        const int n = poll(fds, wakeFd_ >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (wakeFd_ >= 0 && fds[1].revents != 0) {
            woken_ = true;
            return false;
        }
        if (fds[0].revents == 0) continue;
        char chunk[4096];
        const ssize_t got = read(fd_, chunk, sizeof chunk);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        buffer_.append(chunk, static_cast<size_t>(got));
        return true;
    }
}
