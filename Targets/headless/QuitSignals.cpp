#include "Targets/headless/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {
// What a signal handler may touch: a flag and the write end of a pipe.
volatile sig_atomic_t raised = 0;
int wakePipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previous[3];
struct sigaction previousPipe;

void OnQuitSignal(int) {
    const int saved = errno;
    raised = 1;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wakePipe[1], &byte, 1);
    errno = saved;
}
}  // namespace

QuitSignals::QuitSignals() {
    if (pipe(wakePipe) != 0) throw std::runtime_error("QuitSignals: no pipe");
    for (int fd : wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    raised = 0;
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    // Once handled, the same signal again is not held back: a stuck save can still be interrupted.
    sa.sa_flags = SA_RESETHAND;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &previous[i]);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previousPipe);
}

QuitSignals::~QuitSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &previous[i], nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    for (int& fd : wakePipe) {
        close(fd);
        fd = -1;
    }
}

bool QuitSignals::Raised() { return raised != 0; }

int QuitSignals::wakeFd() const { return wakePipe[0]; }
