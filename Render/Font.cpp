/*
 * Turns text into codepoints and codepoints into glyphs drawn from one font file. Load reads the
 * file and must succeed before any glyph is asked for. Slot then looks a glyph up once and caches
 * its metrics, and Baked adds its distance-field picture to the atlas the first time it is drawn,
 * so measuring text never touches the atlas.
 */
#include "Render/Font.h"

#include <cstdio>

namespace render {

void DecodeUtf8(std::string_view text, std::vector<uint32_t>& out) {
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};  // shortest form of each length
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
        else extra = 0, cp = 0;
        bool ok = extra > 0 && i + extra < n;
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned cc = s[i + k];
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Also rejects overlong forms and surrogates: bytes C0 80 decode to 0, below the 0x80
        // minimum, and give two U+FFFD, one for each byte.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;  // resynchronise on the next byte
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
}

std::string Font::Load(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot open font file " + path;
    data_.clear();
    unsigned char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) data_.insert(data_.end(), buf, buf + got);
    std::fclose(f);
    int offset = data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(data_.data(), 0);
    // stb_truetype keeps a pointer to these bytes, so data_ must stay unchanged while info_ is in
    // use.
    if (offset < 0 || !stbtt_InitFont(&info_, data_.data(), offset)) return "not a TrueType font: " + path;
    unitsPerEm_ = 1.f / stbtt_ScaleForMappingEmToPixels(&info_, 1.f);
    stbtt_GetFontVMetrics(&info_, &ascent_, &descent_, &lineGap_);
    fallback_ = stbtt_FindGlyphIndex(&info_, 0xFFFD);
    if (fallback_ == 0) fallback_ = stbtt_FindGlyphIndex(&info_, '?');
    // Cached glyphs belong to the previous font and their regions to the atlas used then, so a
    // reload forgets them.
    latin_.assign(256, Glyph{});
    latinKnown_.assign(256, false);
    other_.clear();
    return {};
}

// References stay valid while other glyphs are added, as the table is fixed at 256 entries and map
// nodes do not move. Layout relies on this for its previous glyph.
Font::Glyph& Font::Slot(uint32_t cp) const {
    Glyph* g;
    if (cp < 256) {
        g = &latin_[cp];
        if (latinKnown_[cp]) return *g;
        latinKnown_[cp] = true;
    } else {
        auto [it, fresh] = other_.try_emplace(cp);
        g = &it->second;
        if (!fresh) return *g;
    }
    g->index = stbtt_FindGlyphIndex(&info_, int(cp));
    if (g->index == 0) g->index = fallback_;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info_, g->index, &advance, &bearing);
    g->advance = float(advance);
    g->blank = stbtt_IsGlyphEmpty(&info_, g->index) != 0;
    return *g;
}

const Font::Glyph& Font::Metrics(uint32_t cp) const { return Slot(cp); }

const Font::Glyph& Font::Baked(uint32_t cp, Atlas& atlas) {
    Glyph& g = Slot(cp);
    if (g.baked || g.blank) return g;
    g.baked = true;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline sits at 128 and each baked pixel outward takes off 128 / 6, about 21.3, so the
    // field reaches 0 at the padding's rim.
    unsigned char* sdf =
        stbtt_GetGlyphSDF(&info_, Scale(kBakeSize), g.index, kSdfPad, 128, 128.f / kSdfPad, &w, &h, &xoff, &yoff);
    if (!sdf) {
        g.blank = true;
        return g;
    }
    rgba_.resize(size_t(w) * h * 4);
    for (int i = 0; i < w * h; ++i) {
        rgba_[i * 4 + 0] = rgba_[i * 4 + 1] = rgba_[i * 4 + 2] = 255;
        rgba_[i * 4 + 3] = sdf[i];
    }
    stbtt_FreeSDF(sdf, nullptr);
    g.region = atlas.Add(w, h, rgba_.data());
    g.left = float(xoff);
    g.top = float(-yoff);
    return g;
}

float Font::Kerning(const Glyph& a, const Glyph& b) const {
    return float(stbtt_GetGlyphKernAdvance(&info_, a.index, b.index));
}

}  // namespace render
