#include "Render/Atlas.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cstring>

namespace render {

namespace {
// One texel of padding around each picture, a copy of its edge, so bilinear filtering never
// reaches a neighbour.
constexpr int kPad = 1;
constexpr int kWhite = 4;  // side of the white block at each page's origin
}  // namespace

struct Atlas::Page {
    GLuint texture = 0;
    int width = 0, height = 0;
    stbrp_context packer{};
    std::vector<stbrp_node> nodes;
};

Atlas::Atlas(int pageSize) : pageSize_(pageSize) { OpenPage(pageSize_, pageSize_); }

Atlas::~Atlas() {
    for (auto& p : pages_) glDeleteTextures(1, &p->texture);
}

GLuint Atlas::Texture(int page) const { return pages_[page]->texture; }
int Atlas::PageWidth(int page) const { return pages_[page]->width; }
int Atlas::PageHeight(int page) const { return pages_[page]->height; }

void Atlas::WhiteUv(int page, float& u, float& v) const {
    u = (kWhite * 0.5f) / pages_[page]->width;
    v = (kWhite * 0.5f) / pages_[page]->height;
}

int Atlas::OpenPage(int w, int h) {
    auto page = std::make_unique<Page>();
    page->width = w;
    page->height = h;
    page->nodes.resize(size_t(w));
    stbrp_init_target(&page->packer, w, h, page->nodes.data(), int(page->nodes.size()));

    glGenTextures(1, &page->texture);
    glBindTexture(GL_TEXTURE_2D, page->texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Start fully transparent so that stray sampling shows nothing. WebGL clears a new texture itself,
    // and sending the 16 MB of zeros to the browser's GPU process was a third of the page's start.
#ifdef __EMSCRIPTEN__
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#else
    std::vector<uint8_t> clear(size_t(w) * h * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear.data());
#endif

    // Reserve the white block through the packer so nothing lands on it.
    int x = 0, y = 0;
    Pack(*page, kWhite, kWhite, x, y);
    std::vector<uint8_t> white(size_t(kWhite) * kWhite * 4, 255);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, kWhite, kWhite, GL_RGBA, GL_UNSIGNED_BYTE, white.data());

    pages_.push_back(std::move(page));
    return int(pages_.size()) - 1;
}

bool Atlas::Pack(Page& page, int w, int h, int& x, int& y) {
    stbrp_rect r{};
    r.w = w;
    r.h = h;
    stbrp_pack_rects(&page.packer, &r, 1);
    if (!r.was_packed) return false;
    x = r.x;
    y = r.y;
    return true;
}

AtlasRegion Atlas::Add(int w, int h, const uint8_t* rgba) {
    int pw = w + 2 * kPad, ph = h + 2 * kPad;
    int page = -1, x = 0, y = 0;
    for (int i = 0; i < PageCount() && page < 0; ++i)
        if (Pack(*pages_[i], pw, ph, x, y)) page = i;
    if (page < 0) {
        bool big = pw + kWhite > pageSize_ || ph + kWhite > pageSize_;
        page = big ? OpenPage(pw + kWhite, ph + kWhite) : OpenPage(pageSize_, pageSize_);
        Pack(*pages_[page], pw, ph, x, y);
    }

    // Padded copy with the edges repeated outward.
    scratch_.resize(size_t(pw) * ph * 4);
    for (int py = 0; py < ph; ++py) {
        int sy = std::clamp(py - kPad, 0, h - 1);
        for (int px = 0; px < pw; ++px) {
            int sx = std::clamp(px - kPad, 0, w - 1);
            std::memcpy(&scratch_[(size_t(py) * pw + px) * 4], &rgba[(size_t(sy) * w + sx) * 4], 4);
        }
    }
    // Invisible texels take the colour of a visible neighbour: blending is not premultiplied, so a
    // black transparent texel would otherwise darken filtered edges.
    std::vector<uint8_t> src = scratch_;
    for (int py = 0; py < ph; ++py)
        for (int px = 0; px < pw; ++px) {
            uint8_t* d = &scratch_[(size_t(py) * pw + px) * 4];
            if (d[3] != 0) continue;
            int sum[3] = {0, 0, 0}, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = px + dx, ny = py + dy;
                    if (nx < 0 || ny < 0 || nx >= pw || ny >= ph) continue;
                    const uint8_t* s = &src[(size_t(ny) * pw + nx) * 4];
                    if (s[3] == 0) continue;
                    sum[0] += s[0], sum[1] += s[1], sum[2] += s[2], ++n;
                }
            if (n > 0)
                for (int c = 0; c < 3; ++c) d[c] = uint8_t(sum[c] / n);
        }

    glBindTexture(GL_TEXTURE_2D, pages_[page]->texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, pw, ph, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
    return {page, x + kPad, y + kPad, w, h};
}

}  // namespace render
