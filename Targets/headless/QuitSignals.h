#pragma once
// SIGTERM, SIGINT and SIGHUP ask the headless game to save and end, as the end of its input does.
// While a QuitSignals lives, such a signal only sets a flag and makes wakeFd() readable, so a reader
// blocked on its input wakes at once; a second signal of the same kind ends the process as usual.
// SIGPIPE is ignored meanwhile: when the reader of the answers goes away, the write fails instead of
// ending the game before its quit save, and the driver ends as at the end of its input.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    static bool Raised();
    int wakeFd() const;
};
