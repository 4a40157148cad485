#include "Engine/Log.h"

#include <cstdio>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {
constexpr size_t kRingSize = 200;

// Each line has room for a usual message from the start: lines are first written far apart (the x2
// offer's check every 40 s), so growing them one by one would allocate in frames for hours.
constexpr size_t kLineRoom = 120;

std::vector<LogLine> Ring() {
    std::vector<LogLine> ring(kRingSize);
    for (LogLine& line : ring) line.text.reserve(kLineRoom);
    return ring;
}

// The ring's lines keep their buffers when they are overwritten, so a warm log allocates nothing.
struct LogState {
    std::mutex mutex;
    std::vector<LogLine> ring = Ring();
    size_t first = 0;  // the oldest line
    size_t count = 0;
    LogLevel printLevel = LogLevel::Info;
    bool verbose = false;
};

LogState& State() {
    static LogState state;
    return state;
}

#ifdef __EMSCRIPTEN__
// The page joins the line, so writing one builds no text on the heap. `level` is a LogLevel.
// `level` -1 is a trace.
// clang-format off
EM_JS(void, busker_console_line, (int level, const char* prefix, const char* text, int size), {
    var line = UTF8ToString(prefix) + ": " + UTF8ToString(text, size);
    if (level == -1) console.debug(line);
    else if (level == 2) console.error(line);
    else if (level == 1) console.warn(line);
    else console.log(line);
});
// clang-format on
#endif

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Put(LogLevel level, std::string_view text, bool trace) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    LogLine& slot = s.ring[(s.first + s.count) % kRingSize];
    if (s.count == kRingSize) s.first = (s.first + 1) % kRingSize;
    else ++s.count;
    slot.level = level;
    slot.text.assign(text);
    slot.trace = trace;
#ifdef __EMSCRIPTEN__
    // The console has a verbose level of its own, hidden unless asked for: traces go there.
    if (trace && !s.verbose) {
        busker_console_line(-1, Prefix(level), text.data(), static_cast<int>(text.size()));
        return;
    }
#endif
    if (!s.verbose && (trace || level < s.printLevel)) return;
#ifdef __EMSCRIPTEN__
    busker_console_line(static_cast<int>(level), Prefix(level), text.data(), static_cast<int>(text.size()));
#else
    std::fprintf(stderr, "%s: %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
#endif
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view text) { Put(level, text, false); }
void Trace(LogLevel level, std::string_view text) { Put(level, text, true); }
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

std::vector<LogLine> Recent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<LogLine> lines;
    lines.reserve(s.count);
    for (size_t i = 0; i < s.count; ++i) lines.push_back(s.ring[(s.first + i) % kRingSize]);
    return lines;
}
void ClearRecent() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.first = s.count = 0;
}
void SetPrintLevel(LogLevel level) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.printLevel = level;
}
void SetVerbose(bool verbose) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.verbose = verbose;
}
}  // namespace Log
