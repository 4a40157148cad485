#pragma once
// The log: stderr (or the browser console) and a ring buffer for the debug panel.
// Never put a player's identifier in a line in the clear.
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
    bool trace = false;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// A line for developers, not players: the game's own diagnostics and traces. It is kept in the ring
// at its level and printed only when verbose (in the browser, at the console's verbose level).
void Trace(LogLevel level, std::string_view text);
// The newest lines, oldest first (at most the ring's size).
std::vector<LogLine> Recent();
void ClearRecent();
// Lines below this level are kept in the ring but not printed.
void SetPrintLevel(LogLevel level);
// Verbose prints every line, traces included, whatever the print level.
void SetVerbose(bool verbose);
}  // namespace Log
