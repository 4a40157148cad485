/*
 * Runs the built game binary as a child process with its standard input and output on two pipes,
 * so a test can send driver lines, read the answers, signal the child and collect its exit status.
 * A failed start shows only in started(), so a test looks there first. Exit reaps the child and
 * forgets its pid, after which started() is false too.
 */
#pragma once
// The headless game as a program of its own, its driver fed over a pipe.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern "C" char** environ;

class HeadlessProcess {
public:
    explicit HeadlessProcess(const std::string& dataDir) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child drops the four original ends once they are copied to 0 and 1. If it kept its
        // copy of in[1], it would not see the end of its input when CloseInput runs.
        for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
        const std::string busker = BUSKER_BINARY_DIR "/busker";
        std::vector<std::string> argv = {busker, "--headless", "--data-dir", dataDir, "--seed", "7"};
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        // The argument list is an array of pointers into argv, which has to outlive the spawn, and
        // it ends with a null pointer.
        args.push_back(nullptr);
        if (posix_spawn(&pid_, busker.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // While this process held the write end, reading the output would not report its end after
        // the child exits.
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~HeadlessProcess() {
        // The end of input comes first, then a tenth of a second to exit; a child still running is
        // killed and reaped, so no zombie stays behind.
        CloseInput();
        if (stdout_ >= 0) close(stdout_);
        if (pid_ > 0 && Exit(0.1) == kStillRunning) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void Send(const std::string& lines) { ASSERT_EQ(write(stdin_, lines.data(), lines.size()), ssize_t(lines.size())); }
    void CloseInput() {
        if (stdin_ >= 0) close(stdin_);
        stdin_ = -1;
    }
    void CloseOutput() {
        if (stdout_ >= 0) close(stdout_);
        stdout_ = -1;
    }
    void Signal(int sig) { kill(pid_, sig); }

    // The next answer line; empty when none came within `seconds`.
    std::string Answer(double seconds = 30) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const size_t nl = pending_.find('\n');
            if (nl != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                // What follows the newline stays for the next call: after one read of "a\nb\n"
                // this call returns "a" and the next returns "b" without polling.
                pending_.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{stdout_, POLLIN, 0};
            // The time limit covers the whole line, so each poll gets only what is left of it.
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0) return "";
            char buf[4096];
            const ssize_t n = read(stdout_, buf, sizeof buf);
            // End of output or a read error also gives an empty answer; an unfinished line stays
            // in pending_.
            if (n <= 0) return "";
            pending_.append(buf, size_t(n));
        }
    }

    // Apart from the exit statuses, which run from 0 to 255, and from the -1 of a signal.
    static constexpr int kStillRunning = -2;
    // The exit status; -1 when it died of a signal, kStillRunning after `seconds`.
    int Exit(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        do {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                // The system may reuse a reaped pid, so it is forgotten here and the destructor
                // leaves it alone.
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < end);
        return kStillRunning;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1, stdout_ = -1;
    std::string pending_;
};
