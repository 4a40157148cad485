#include "Scripts/Data/SaveCode.h"

#include <array>
#include <cstdint>
#include <vector>

#include "Engine/Version.h"
#include "Scripts/Data/Crc32.h"
#include "Scripts/Data/StaticData.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- LZSS ----
// A save is a few hundred bytes of JSON whose keys repeat for every world, which back-references
// halve. Groups of eight items follow a flag byte (bit i set: item i is a reference); a literal is one
// byte, a reference two: a 12-bit distance back (1..4096) and a 4-bit length (3..18).

constexpr size_t kWindow = 4096;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;

Bytes Compress(std::string_view in) {
    Bytes out;
    size_t flagAt = 0;
    int item = 8;
    size_t i = 0;
    while (i < in.size()) {
        if (item == 8) {
            flagAt = out.size();
            out.push_back(0);
            item = 0;
        }
        size_t bestLen = 0, bestDist = 0;
        size_t start = i > kWindow ? i - kWindow : 0;
        for (size_t j = start; j < i; ++j) {
            size_t len = 0;
            while (len < kMaxMatch && i + len < in.size() && in[j + len] == in[i + len]) ++len;
            if (len > bestLen) {
                bestLen = len;
                bestDist = i - j;
            }
        }
        if (bestLen >= kMinMatch) {
            out[flagAt] |= static_cast<uint8_t>(1u << item);
            size_t d = bestDist - 1;
            out.push_back(static_cast<uint8_t>(d & 0xFF));
            out.push_back(static_cast<uint8_t>(((d >> 8) << 4) | (bestLen - kMinMatch)));
            i += bestLen;
        } else {
            out.push_back(static_cast<uint8_t>(in[i]));
            ++i;
        }
        ++item;
    }
    return out;
}

// Exactly `size` bytes from exactly the bytes of `in`, or nothing.
std::optional<std::string> Decompress(const uint8_t* in, size_t inSize, size_t size) {
    std::string out;
    out.reserve(size);
    size_t p = 0;
    while (p < inSize && out.size() < size) {
        uint8_t flags = in[p++];
        for (int item = 0; item < 8 && p < inSize && out.size() < size; ++item) {
            if (flags & (1u << item)) {
                if (p + 2 > inSize) return std::nullopt;
                size_t dist = (in[p] | (size_t(in[p + 1] >> 4) << 8)) + 1;
                size_t len = (in[p + 1] & 0x0F) + kMinMatch;
                p += 2;
                if (dist > out.size() || out.size() + len > size) return std::nullopt;
                // Byte by byte: a reference may overlap what it writes.
                for (size_t k = 0; k < len; ++k) out.push_back(out[out.size() - dist]);
            } else {
                out.push_back(static_cast<char>(in[p++]));
            }
        }
    }
    if (p != inSize || out.size() != size) return std::nullopt;
    return out;
}

// ---- lengths as base-128 varints ----

void PutVarint(Bytes& out, size_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// At most three bytes, enough for the limits; nothing when the bytes run out.
std::optional<size_t> GetVarint(const Bytes& in, size_t& p) {
    size_t v = 0;
    for (int shift = 0; shift < 21; shift += 7) {
        if (p >= in.size()) return std::nullopt;
        uint8_t b = in[p++];
        v |= size_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return v;
    }
    return std::nullopt;
}

// ---- URL-safe base64 without padding ----

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string ToBase64Url(const Bytes& in) {
    std::string out;
    out.reserve((in.size() * 4 + 2) / 3);
    size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        uint32_t v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
    }
    if (size_t rest = in.size() - i) {
        uint32_t v = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        if (rest == 2) out.push_back(kAlphabet[(v >> 6) & 63]);
    }
    return out;
}

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// Nothing when a character is not of the alphabet or a character is missing. `strayBits` tells
// whether the last character carries bits beyond the bytes: no code we make does, so that each text
// has one meaning and a changed last character cannot pass unseen.
std::optional<Bytes> FromBase64Url(std::string_view in, bool& strayBits) {
    if (in.size() % 4 == 1) return std::nullopt;
    Bytes out;
    out.reserve(in.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        acc = (acc << 6) | uint32_t(Sextet(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(acc >> bits));
            acc &= (1u << bits) - 1;
        }
    }
    strayBits = acc != 0;
    return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Why a code is refused: the key of the sentence in the game's texts, and the sentence in English.
struct Refusal {
    const char* key;
    const char* english;
};
constexpr Refusal kEmpty{"code.empty", "Paste a save code first."};
constexpr Refusal kTooLong{"code.tooLong", "This code is far too long to be a Busker save code."};
constexpr Refusal kNotACode{"code.notACode", "This is not a Busker save code."};
constexpr Refusal kDamaged{"code.damaged", "This code has been changed or damaged. Copy it again and paste all of it."};
constexpr Refusal kTruncated{"code.truncated", "This code is incomplete. Copy it again and paste all of it."};
constexpr Refusal kNewer{"code.newer", "This code comes from a newer version of Busker. Update the game to import it."};
constexpr Refusal kUnreadable{"code.unreadable", "This code does not hold a readable save."};
constexpr Refusal kUnusable{"code.unusable", "This code holds a save the game cannot use: {0}."};
constexpr Refusal kOutOfRange{"code.outOfRange",
                              "This code holds a save the game cannot use: these values are out of range: {0}."};
constexpr Refusal kWorldCount{"code.worldCount",
                              "This code holds a save the game cannot use: it holds {0} worlds and this game has {1}."};

SaveCodeResult Refused(const Refusal& why, std::vector<std::string> details = {}) {
    SaveCodeResult r;
    const std::string_view english = why.english;
    for (size_t i = 0; i < english.size(); ++i) {
        const size_t n = i + 2 < english.size() && english[i] == '{' && english[i + 2] == '}'
                             ? static_cast<size_t>(english[i + 1] - '0')
                             : details.size();
        if (n < details.size()) {
            r.error += details[n];
            i += 2;
        } else {
            r.error += english[i];
        }
    }
    r.reason = why.key;
    r.details = std::move(details);
    return r;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
    return text;
}

// The limits a save must keep for this configuration; the refusal when it does not. A stored save
// out of range is brought into range when it loads; a code is refused instead, since the player can
// still choose another one.
std::optional<SaveCodeResult> OutOfRange(const SaveData& save, const StaticData& config) {
    if (config.WorldsStatic.size() != save.Worlds.size())
        return Refused(kWorldCount, {std::to_string(save.Worlds.size()), std::to_string(config.WorldsStatic.size())});
    SaveData probe = save;
    std::vector<std::string> off = probe.ClampToRanges();
    for (std::string& path : probe.ClampToCaps(config)) off.push_back(std::move(path));
    if (off.empty()) return std::nullopt;
    return Refused(kOutOfRange, {Joined(off)});
}

}  // namespace

std::string SaveCode::Encode(const SaveData& save, const ProgressData& progress, std::string_view gameVersion) {
    const std::string version(gameVersion.empty() ? std::string_view(BuskerVersion()) : gameVersion);
    return EncodeJson(save.ToJson() + "\n" + progress.ToJson() + "\n" + version, kVersion);
}

std::string SaveCode::EncodeJson(std::string_view json, int version) {
    const Bytes body = Compress(json);
    return EncodeBody(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()), json.size(), version);
}

std::string SaveCode::EncodeBody(std::string_view body, size_t size, int version) {
    Bytes bin;
    bin.push_back(static_cast<uint8_t>(version));
    PutVarint(bin, size);
    PutVarint(bin, body.size());
    bin.insert(bin.end(), body.begin(), body.end());
    uint32_t crc = Crc32(bin.data(), bin.size());
    for (int s = 24; s >= 0; s -= 8) bin.push_back(static_cast<uint8_t>(crc >> s));
    return kPrefix + ToBase64Url(bin);
}

SaveCodeResult SaveCode::Decode(std::string_view code, const StaticData& config, const Progression& progression) {
    if (code.size() > kMaxCodeLength) return Refused(kTooLong);
    std::string text;
    for (char c : code)
        if (!IsSpace(c)) text.push_back(c);
    if (text.empty()) return Refused(kEmpty);

    const std::string_view prefix = kPrefix;
    if (std::string_view(text).substr(0, prefix.size()) != prefix) return Refused(kNotACode);
    const std::string_view letters = std::string_view(text).substr(prefix.size());
    for (char c : letters)
        if (Sextet(c) < 0) return Refused(kNotACode);
    bool strayBits = false;
    std::optional<Bytes> bin = FromBase64Url(letters, strayBits);
    if (!bin || bin->empty()) return Refused(kTruncated);

    // The version first: a newer game may lay out everything after it differently.
    int version = (*bin)[0];
    if (version > kVersion) return Refused(kNewer);
    if (version < 1) return Refused(kNotACode);

    size_t p = 1;
    std::optional<size_t> size = GetVarint(*bin, p);
    std::optional<size_t> bodySize = size ? GetVarint(*bin, p) : std::nullopt;
    if (!bodySize) return Refused(kTruncated);
    size_t end = p + *bodySize;
    if (bin->size() < end + 4) return Refused(kTruncated);
    if (bin->size() > end + 4 || strayBits) return Refused(kDamaged);
    uint32_t crc = 0;
    for (int k = 0; k < 4; ++k) crc = (crc << 8) | (*bin)[end + k];
    if (crc != Crc32(bin->data(), end)) return Refused(kDamaged);

    // From here the code is as it was made; what it holds may still be hostile.
    std::optional<std::string> json;
    if (*size <= kMaxSaveLength) json = Decompress(bin->data() + p, *bodySize, *size);
    if (!json) return Refused(kUnreadable);
    std::string_view saveJson = *json;
    std::optional<ProgressData> progress;
    std::string gameVersion;
    std::string why;
    if (version >= 2) {
        // The save's JSON is one line: the first line feed ends it.
        const size_t end = saveJson.find('\n');
        if (end == std::string_view::npos) return Refused(kUnreadable);
        std::string_view progressJson = saveJson.substr(end + 1);
        if (const size_t tail = progressJson.find('\n'); tail != std::string_view::npos) {
            gameVersion = progressJson.substr(tail + 1);
            progressJson = progressJson.substr(0, tail);
            // A version is a few dotted numbers; anything else is not a code of ours.
            if (gameVersion.empty() || gameVersion.size() > 32 ||
                gameVersion.find_first_not_of("0123456789.") != std::string::npos)
                return Refused(kUnreadable);
        }
        progress = ProgressData::FromJson(progressJson, &why);
        if (!progress) return Refused(kUnusable, {why});
        ProgressData probe = *progress;
        if (std::vector<std::string> off = probe.ClampToRanges(progression); !off.empty())
            return Refused(kOutOfRange, {Joined(off)});
        saveJson = saveJson.substr(0, end);
    }
    std::optional<SaveData> save = SaveData::FromJson(saveJson, &why);
    if (!save) return Refused(kUnusable, {why});
    if (std::optional<SaveCodeResult> refused = OutOfRange(*save, config)) return std::move(*refused);
    SaveCodeResult r;
    r.save = std::move(save);
    r.progress = std::move(progress);
    r.gameVersion = std::move(gameVersion);
    return r;
}
