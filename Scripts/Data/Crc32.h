#pragma once
// CRC-32, the one of zip and PNG, eight bytes a step ("slicing by 8"): every save is checked, and a
// byte at a time was a fifth of the autosave's work.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crc32_detail {
using Table = std::array<uint32_t, 256>;

// Table k gives the CRC of a byte followed by k zero bytes.
constexpr std::array<Table, 8> MakeTables() {
    std::array<Table, 8> t{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][n] = c;
    }
    for (size_t k = 1; k < 8; ++k)
        for (size_t n = 0; n < 256; ++n) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    return t;
}
inline constexpr std::array<Table, 8> kTables = MakeTables();

// Little-endian whatever the machine's order.
inline uint32_t Word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace crc32_detail

inline uint32_t Crc32(const uint8_t* data, size_t size) {
    using crc32_detail::kTables;
    uint32_t c = 0xFFFFFFFFu;
    for (; size >= 8; data += 8, size -= 8) {
        const uint32_t lo = c ^ crc32_detail::Word(data), hi = crc32_detail::Word(data + 4);
        c = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
            kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
            kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    }
    for (size_t i = 0; i < size; ++i) c = kTables[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

inline uint32_t Crc32(std::string_view text) {
    return Crc32(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
