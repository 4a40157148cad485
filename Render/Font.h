#pragma once
// A TrueType face whose glyphs are baked on first use as signed distance fields into the shared atlas,
// so one bake serves every text size and scale animation.
#include <stb_truetype.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Render/Atlas.h"

namespace render {

// Decodes UTF-8; a malformed byte becomes U+FFFD and decoding goes on.
void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out);

class Font {
public:
    // Size in pixels at which distance fields are baked, and their reach beyond the outline.
    static constexpr float kBakeSize = 48;
    static constexpr int kSdfPad = 6;
    // Alpha step per baked pixel of distance (the edge sits at alpha 0.5).
    static constexpr float kSdfPerPixel = 128.f / kSdfPad / 255.f;

    struct Glyph {
        int index = 0;      // glyph in the font
        float advance = 0;  // font units
        bool baked = false;
        bool blank = true;  // nothing to draw (spaces)
        AtlasRegion region;
        float left = 0, top = 0;  // quad offset from the pen at the baseline, baked pixels, y up
    };

    // Empty string on success, else what went wrong.
    std::string Load(const std::string& path);

    float Scale(float size) const { return size / unitsPerEm_; }  // pixels per font unit
    float Ascent(float size) const { return ascent_ * Scale(size); }
    float LineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * Scale(size); }

    // Metrics only; a codepoint the font lacks gets the replacement glyph.
    const Glyph& Metrics(uint32_t codepoint) const;
    // Metrics plus the picture in the atlas.
    const Glyph& Baked(uint32_t codepoint, Atlas& atlas);
    float Kerning(const Glyph& a, const Glyph& b) const;  // font units

private:
    Glyph& Slot(uint32_t codepoint) const;

    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
    float unitsPerEm_ = 2048;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    int fallback_ = 0;
    // Latin-1 directly, the rest by map; filled lazily, so mutable behind const measuring.
    mutable std::vector<Glyph> latin_;
    mutable std::vector<bool> latinKnown_;
    mutable std::unordered_map<uint32_t, Glyph> other_;
    std::vector<uint8_t> rgba_;
};

}  // namespace render
