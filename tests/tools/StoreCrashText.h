#pragma once
// The save text that store_crash_child writes and the crash test checks: a counter, a padding that
// changes length and content with it, and a checksum over both, so a torn or mixed text shows.
#include <cstdint>
#include <string>

inline std::string CrashPad(long long n) {
    std::string pad(1000 + static_cast<size_t>(n * 37 % 1000), ' ');
    for (size_t i = 0; i < pad.size(); ++i) pad[i] = static_cast<char>('a' + (n + static_cast<long long>(i)) % 26);
    return pad;
}

// FNV-1a over the counter's digits and the padding.
inline uint64_t CrashSum(long long n, const std::string& pad) {
    uint64_t h = 1469598103934665603ull;
    for (char c : std::to_string(n) + pad) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

inline std::string CrashSave(long long n) {
    const std::string pad = CrashPad(n);
    return "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + pad + "\",\"sum\":" + std::to_string(CrashSum(n, pad)) + "}";
}
