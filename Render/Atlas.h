#pragma once
// Texture pages that sprites and glyphs share, so the interface draws from one texture (or very few).
#include <cstdint>
#include <memory>
#include <vector>

#include "Render/Gl.h"

namespace render {

// Where a picture sits: texel rect on a page (without its padding).
struct AtlasRegion {
    int page = -1;
    int x = 0, y = 0, w = 0, h = 0;
};

class Atlas {
public:
    explicit Atlas(int pageSize);  // opens the first page, so needs a current context
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    // Copies RGBA pixels (rows from the top) into a page and uploads them. A new page is opened when
    // the open ones are full, one of its own when the picture is larger than a page.
    AtlasRegion Add(int w, int h, const uint8_t* rgba);

    int PageCount() const { return int(pages_.size()); }
    GLuint Texture(int page) const;
    int PageWidth(int page) const;
    int PageHeight(int page) const;
    // Centre of an opaque white block on the page, for plain rects.
    void WhiteUv(int page, float& u, float& v) const;

private:
    struct Page;
    int OpenPage(int w, int h);
    bool Pack(Page& page, int w, int h, int& x, int& y);

    int pageSize_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<uint8_t> scratch_;
};

}  // namespace render
