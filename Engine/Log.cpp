#include "Engine/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten/console.h>
#endif

namespace {
constexpr size_t kRingSize = 200;

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> ring;
    LogLevel printLevel = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.ring.size() == kRingSize) s.ring.pop_front();
    s.ring.push_back({level, std::string(text)});
    if (level < s.printLevel) return;
#ifdef __EMSCRIPTEN__
    std::string line = std::string(Prefix(level)) + ": " + std::string(text);
    if (level == LogLevel::Error) emscripten_console_error(line.c_str());
    else if (level == LogLevel::Warning) emscripten_console_warn(line.c_str());
    else emscripten_console_log(line.c_str());
#else
    std::fprintf(stderr, "%s: %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
#endif
}
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogLine> Recent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return {s.ring.begin(), s.ring.end()};
}
void ClearRecent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.ring.clear();
}
void SetPrintLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.printLevel = level;
}
}  // namespace Log
