#pragma once
// Lines from a file descriptor (standard input), as std::getline gives them, that stop waiting
// as soon as a second descriptor becomes readable (a quit signal's wake-up).
#include <string>

class FdLineReader {
public:
    FdLineReader(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}

    // The next line without its newline; false at the end of input, on a read error, or once woken.
    bool Next(std::string& line);

private:
    bool Fill();

    int fd_;
    int wakeFd_;
    std::string buffer_;
    bool ended_ = false;
    bool woken_ = false;
};
