/*
 * Draws frames with OpenGL ES: a world of lit meshes first, then a flat interface of rects,
 * sprites and text over it. Calls between BeginFrame and EndFrame queue their geometry in Impl,
 * meshes through AddMesh and interface elements through PushQuad, and EndFrame sends it all to GL
 * in Flush. Pictures and glyphs enter the shared atlas on first use, which uploads them at once.
 * Init must have succeeded on a current context before a frame can be drawn. Light and clip affect
 * only the calls that follow them.
 */
#include "Render/Renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "Render/Atlas.h"
#include "Render/Font.h"
#include "Render/Gl.h"

namespace render {

namespace {

// GLSL wants #version on the first line, so the text starts right after the opening parenthesis.
// Init wires the vertex fields to these same location numbers.
const char* kWorldVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kWorldFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

// One shader for the whole interface: atlas texel times colour; glyphs read their distance field,
// rounded shapes cut their corners by a distance to the rounded box. Positions are in pixels up to
// the screen size, so the fragment side needs highp.
const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec2 aParam;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
out vec2 vParam;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    vParam = aParam;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// d is the signed distance to the rounded outline, negative inside. For half size (50, 20) and
// radius 10, the point (50, 0) gives q = (10, -10) and d = 10 + 0 - 10 = 0, so alpha is halved on
// the edge and full half a pixel further in. The smoothing branch drops the texel's colour and
// keeps only coverage from its alpha.
const char* kUiFs = R"(#version 300 es
precision highp float;
uniform sampler2D uAtlas;
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;   // position from the shape's centre, half size
in vec2 vParam;   // corner radius, distance-field smoothing (0: plain texel)
out vec4 outColor;
void main() {
    vec4 t = texture(uAtlas, vUv);
    if (vParam.y > 0.0) t = vec4(1.0, 1.0, 1.0, smoothstep(0.5 - vParam.y, 0.5 + vParam.y, t.a));
    vec4 c = t * vColor;
    if (vParam.x > 0.0) {
        vec2 q = abs(vShape.xy) - vShape.zw + vParam.x;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vParam.x;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    outColor = c;
}
)";

// Clamps first, since light and ambient together can exceed 1 and would overflow the byte. Adding
// 0.5 rounds, so 0.5 becomes 128.
uint8_t ToByte(float v) { return uint8_t((v < 0 ? 0.f : v > 1 ? 1.f : v) * 255.f + 0.5f); }
// Red takes the lowest byte, so little-endian memory holds r, g, b, a, the order the colour
// attribute reads. Opaque red is 0xFF0000FF.
uint32_t Pack(float r, float g, float b, float a) {
    return uint32_t(ToByte(r)) | uint32_t(ToByte(g)) << 8 | uint32_t(ToByte(b)) << 16 | uint32_t(ToByte(a)) << 24;
}
uint32_t Pack(Color c) { return Pack(c.r, c.g, c.b, c.a); }

struct WorldVertex {
    float x, y, z;
    uint32_t rgba;
};

// One corner of a quad, 44 bytes. Init reads neighbouring fields as one vector (x with y, sx
// through hh, radius with sdf), so the order inside each group must stay.
struct UiVertex {
    float x, y, u, v;
    uint32_t rgba;
    float sx, sy, hw, hh;
    float radius, sdf;
};

// How a quad is shaped and turned: the element's centre and half size for rounding, its rotation.
struct QuadShape {
    float cx = 0, cy = 0, hw = 0, hh = 0, radius = 0, sdf = 0;
    float cos = 1, sin = 0;
};

struct Bounds {
    float x0, y0, x1, y1;
};

// Returns 0 on failure with the reason in error and the shader already deleted, so the caller has
// nothing to free.
GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it along with the program, so these
    // handles need no further care.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {0};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A capacity of 1000 bytes grows to 2000 for 1200 bytes, and to 3000 for 3000. For an index buffer
// the right vertex array must be bound first, since that binding is recorded in it.
void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    // Growing by doubling; a fresh store every time (orphaning) so the GPU never waits on last frame's copy.
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    if (bytes > 0) glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

}  // namespace

// The caller's directories are tried before the built-in ones; an empty one means fileName is used
// as the path itself. The result is empty when no candidate opens.
std::string FindFont(const std::string& fileName, const std::vector<std::string>& dirs) {
    std::vector<std::string> all = dirs;
    for (const char* d : {"/fonts", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF",
                          "/usr/share/fonts/dejavu", "/usr/local/share/fonts"})
        all.emplace_back(d);
    for (const auto& d : all) {
        std::string path = d.empty() ? fileName : d + "/" + fileName;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
            return path;
        }
    }
    return {};
}

std::string DefaultFontPath(FontStyle style) {
    const char* name = style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
#ifdef __EMSCRIPTEN__
    return std::string("/fonts/") + name;
#else
    // Without a match a path still comes back, so that the error from Font::Load names a file.
    std::string found = FindFont(name);
    return found.empty() ? std::string("/usr/share/fonts/truetype/dejavu/") + name : found;
#endif
}

bool WritePng(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

// GL handles are 0 while unset, which lets Release clean up after an Init that stopped halfway.
// ready is true only from a successful Init until Release.
struct Renderer::Impl {
    std::string error;
    bool ready = false;

    GLuint worldProgram = 0, uiProgram = 0;
    GLint uViewProj = -1, uScreen = -1, uAtlas = -1;
    GLuint worldVao = 0, worldVbo = 0, worldIbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    size_t worldVboCap = 0, worldIboCap = 0, uiVboCap = 0, uiIboCap = 0;
    size_t uiIndexQuads = 0;  // quads the static index pattern covers

    std::unique_ptr<Atlas> atlas;
    Font fonts[2];
    struct SpriteEntry {
        SpriteRef keep;  // holds the picture so its address cannot be reused for another
        AtlasRegion region;
    };
    std::unordered_map<const Sprite*, SpriteEntry> sprites;

    // Frame state.
    int width = 1, height = 1;
    Color clear;
    Camera camera;
    Light light;
    Mat4 view, viewProj;
    bool clipOn = false;
    Rect clip;

    std::vector<WorldVertex> worldVerts;
    // Opaque and blended triangles are gathered apart; Flush joins them in worldIdx, opaque first,
    // so one index buffer serves both draws.
    std::vector<uint32_t> opaqueIdx, blendIdx, worldIdx;
    struct BlendDraw {
        uint32_t first, count;
        float depth;
        uint32_t order;
    };
    std::vector<BlendDraw> blendDraws;

    std::vector<UiVertex> uiVerts;
    // A run of consecutive quads on one atlas page. A firstQuad of 3 means vertices from 12 and
    // indices from 18.
    struct Segment {
        int page;
        uint32_t firstQuad, quads;
    };
    std::vector<Segment> segments;
    std::vector<uint32_t> uiIdx;
    std::vector<uint32_t> codepoints;
    // Half-open range of codepoints, valid until the next text is decoded. The width leaves out
    // trailing spaces, so they do not shift centred or right-aligned lines.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;

    // Counts gather in building, and EndFrame copies them to stats, so Stats keeps describing the
    // last finished frame meanwhile.
    FrameStats stats, building;

    // The aspect ratio comes from the frame size, so BeginFrame calls this as well as SetCamera.
    void UpdateCamera() {
        view = Mat4::LookAt(camera.eye, camera.target, camera.up);
        viewProj = Mat4::Perspective(camera.fovY, float(width) / float(height), camera.nearZ, camera.farZ) * view;
    }

    // Checks and uploads a picture on first use, then finds it by address. Throws
    // std::invalid_argument before anything is stored, so a bad sprite throws again next time. The
    // reference outlives later insertions, as unordered_map does not move its elements.
    const AtlasRegion& SpriteRegion(const SpriteRef& s) {
        auto it = sprites.find(s.get());
        if (it != sprites.end()) return it->second.region;
        if (s->width <= 0 || s->height <= 0 || s->Pixels().size() != size_t(s->width) * s->height * 4)
            throw std::invalid_argument("sprite '" + s->name + "': pixel data does not match " +
                                        std::to_string(s->width) + "x" + std::to_string(s->height) + " RGBA");
        // Borders are left, bottom, right, top. Opposite ones may meet but not overlap: 10 and 6
        // on a picture 16 wide pass and leave no middle.
        if (s->border[0] < 0 || s->border[1] < 0 || s->border[2] < 0 || s->border[3] < 0 ||
            s->border[0] + s->border[2] > s->width || s->border[1] + s->border[3] > s->height)
            throw std::invalid_argument("sprite '" + s->name + "': nine-slice border larger than the picture");
        SpriteEntry e{s, atlas->Add(s->width, s->height, s->rgba.data())};
        return sprites.emplace(s.get(), e).first->second.region;
    }

    // A plain rect can take its white from any page, so it stays on the page in use and does not
    // break the run.
    int CurrentPage() const { return segments.empty() ? 0 : segments.back().page; }

    // One quad from (x0,y0) to (x1,y1) with texture coordinates at those corners, cut to `limit`.
    void PushQuad(int page, Bounds q, Bounds uv, uint32_t rgba, const QuadShape& s, const Bounds* limit) {
        if (limit) {
            // Trims one axis to lo..hi and moves the texture coordinates by the same share, so the
            // picture is cropped, not squeezed. For 0..10 with texture 0..1 and limits 2..6, the
            // start moves to 2 and 0.2, then the end loses 0.8 * 4 / 8 and lands on 6 and 0.6.
            // This needs upright edges, so it comes before the rotation.
            auto cut = [](float& a0, float& a1, float& t0, float& t1, float lo, float hi) {
                float len = a1 - a0;
                if (len <= 0) return false;
                if (a0 < lo) t0 += (t1 - t0) * ((lo - a0) / len), a0 = lo;
                len = a1 - a0;
                if (a1 > hi && len > 0) t1 -= (t1 - t0) * ((a1 - hi) / len), a1 = hi;
                return a1 > a0;
            };
            if (!cut(q.x0, q.x1, uv.x0, uv.x1, limit->x0, limit->x1)) return;
            if (!cut(q.y0, q.y1, uv.y0, uv.y1, limit->y0, limit->y1)) return;
        }
        if (q.x1 <= q.x0 || q.y1 <= q.y0) return;
        // Returning to an earlier page also starts a new run. Merging by page would break the call
        // order, in which later elements cover earlier ones.
        if (segments.empty() || segments.back().page != page)
            segments.push_back({page, uint32_t(uiVerts.size() / 4), 0});
        segments.back().quads++;
        building.quads++;
        const float xs[4] = {q.x0, q.x1, q.x1, q.x0};
        const float ys[4] = {q.y0, q.y0, q.y1, q.y1};
        const float us[4] = {uv.x0, uv.x1, uv.x1, uv.x0};
        const float vs[4] = {uv.y0, uv.y0, uv.y1, uv.y1};
        for (int i = 0; i < 4; ++i) {
            // Turns about the shape's centre, not the quad's, so the nine pieces of a sliced
            // sprite move as one. The shader gets the unturned offset and rounds corners in the
            // element's own frame. Positive angles turn counter-clockwise, as y points up.
            float lx = xs[i] - s.cx, ly = ys[i] - s.cy;
            float px = s.cx + lx * s.cos - ly * s.sin;
            float py = s.cy + lx * s.sin + ly * s.cos;
            uiVerts.push_back({px, py, us[i], vs[i], rgba, lx, ly, s.hw, s.hh, s.radius, s.sdf});
        }
    }

    Bounds ToUv(int page, const AtlasRegion& r, float sx0, float sy0, float sx1, float sy1) const {
        // Sprite coordinates: x from the left, y in rows from the top.
        float pw = float(atlas->PageWidth(page)), ph = float(atlas->PageHeight(page));
        // All inputs are texels: for a region at x 101 on a page 1024 wide, sprite column 8
        // becomes 109 / 1024. Callers pass the larger row first, because the quad's lower edge
        // shows the picture's bottom.
        return {(r.x + sx0) / pw, (r.y + sy0) / ph, (r.x + sx1) / pw, (r.y + sy1) / ph};
    }

    // The element's own cut (fill) meets the clip rect; false when nothing is left.
    bool Limit(Rect rect, const SpriteStyle* style, Bounds& out, bool& any) const {
        any = false;
        out = {-1e30f, -1e30f, 1e30f, 1e30f};
        if (clipOn) {
            out = {clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
            any = true;
        }
        // A fill of 0 or less draws nothing. With x 10, width 100 and fill 0.3 the visible part is
        // 10..40, or 80..110 when filled from the end.
        if (style && style->fill < 1) {
            float f = std::max(style->fill, 0.f);
            if (f <= 0) return false;
            Bounds cut{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
            if (style->fillMethod == FillMethod::Horizontal) {
                if (style->fillFromEnd) cut.x0 = cut.x1 - rect.w * f;
                else cut.x1 = cut.x0 + rect.w * f;
            } else {
                if (style->fillFromEnd) cut.y0 = cut.y1 - rect.h * f;
                else cut.y1 = cut.y0 + rect.h * f;
            }
            out = {std::max(out.x0, cut.x0), std::max(out.y0, cut.y0), std::min(out.x1, cut.x1),
                   std::min(out.y1, cut.y1)};
            any = true;
        }
        return out.x1 > out.x0 && out.y1 > out.y0;
    }

    void AddSprite(const SpriteRef& sprite, Rect rect, const SpriteStyle& style) {
        if (rect.w <= 0 || rect.h <= 0) return;
        Bounds limit;
        bool limited;
        if (!Limit(rect, &style, limit, limited)) return;
        const Bounds* lim = limited ? &limit : nullptr;

        QuadShape shape;
        shape.cx = rect.x + rect.w * 0.5f;
        shape.cy = rect.y + rect.h * 0.5f;
        shape.hw = rect.w * 0.5f;
        shape.hh = rect.h * 0.5f;
        // Corners would overlap beyond half the shorter side, so radius 100 on a 200 by 40 rect
        // becomes 20 and gives a pill.
        shape.radius = std::clamp(style.cornerRadius, 0.f, std::min(shape.hw, shape.hh));
        if (style.rotation != 0) {
            float a = style.rotation * 3.14159265358979f / 180.f;
            shape.cos = std::cos(a);
            shape.sin = std::sin(a);
        }
        uint32_t rgba = Pack(style.tint);

        if (!sprite) {
            // All four corners sample the same white spot, so the result is the tint alone and
            // cutting the quad changes nothing in its texture.
            int page = CurrentPage();
            float u, v;
            atlas->WhiteUv(page, u, v);
            // A rounded plain rect gets a pixel of room so its anti-aliased edge is not cut by the quad.
            float grow = shape.radius > 0 ? 1.f : 0.f;
            PushQuad(page, {rect.x - grow, rect.y - grow, rect.x + rect.w + grow, rect.y + rect.h + grow}, {u, v, u, v},
                     rgba, shape, lim);
            return;
        }

        const AtlasRegion& r = SpriteRegion(sprite);
        float W = float(sprite->width), H = float(sprite->height);
        float bl = sprite->border[0], bb = sprite->border[1], br = sprite->border[2], bt = sprite->border[3];
        bool sliced = style.sliced && (bl > 0 || bb > 0 || br > 0 || bt > 0);
        if (!sliced) {
            PushQuad(r.page, {rect.x, rect.y, rect.x + rect.w, rect.y + rect.h}, ToUv(r.page, r, 0, H, W, 0), rgba,
                     shape, lim);
            return;
        }
        // Borders keep their size (times the interface scale) unless the rect is too small for them.
        float dl = bl * style.borderScale, dr = br * style.borderScale;
        float db = bb * style.borderScale, dt = bt * style.borderScale;
        // Opposite borders shrink in proportion until they just fill the rect: 30 and 10 in a
        // width of 20 become 15 and 5, leaving no middle column.
        if (dl + dr > rect.w) {
            float k = rect.w / (dl + dr);
            dl *= k, dr *= k;
        }
        if (db + dt > rect.h) {
            float k = rect.h / (db + dt);
            db *= k, dt *= k;
        }
        // Screen lines use the scaled borders, texture lines the unscaled ones in texels, so only
        // the edges and the middle stretch to fill a larger rect.
        const float xs[4] = {rect.x, rect.x + dl, rect.x + rect.w - dr, rect.x + rect.w};
        const float ys[4] = {rect.y, rect.y + db, rect.y + rect.h - dt, rect.y + rect.h};
        const float us[4] = {0, bl, W - br, W};
        const float vs[4] = {H, H - bb, bt, 0};  // rows from the top, so bottom is H
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                PushQuad(r.page, {xs[i], ys[j], xs[i + 1], ys[j + 1]},
                         ToUv(r.page, r, us[i], vs[j], us[i + 1], vs[j + 1]), rgba, shape, lim);
            }
    }

    // Index 0 is regular and 1 is bold, the order in which Init loads them.
    Font& FontOf(const TextStyle& s) { return fonts[s.font == FontStyle::Bold ? 1 : 0]; }
    const Font& FontOf(const TextStyle& s) const { return fonts[s.font == FontStyle::Bold ? 1 : 0]; }

    // Splits `codepoints` into lines at '\n' and, when maxWidth > 0, at the last space that lets a
    // line fit. No-break spaces (U+00A0, U+202F) never break. Returns the widest line.
    float Layout(const Font& font, float size, float maxWidth, std::vector<Line>& out) const {
        out.clear();
        float scale = font.Scale(size);
        const size_t n = codepoints.size();
        // x is the pen, inked the pen after the last visible glyph, and widthAtSpace the inked
        // width when the last space was met.
        size_t start = 0, i = 0, lastSpace = SIZE_MAX;
        float x = 0, inked = 0, widthAtSpace = 0, widest = 0;
        const Font::Glyph* prev = nullptr;
        auto push = [&](size_t b, size_t e, float w) {
            out.push_back({b, e, w});
            widest = std::max(widest, w);
        };
        while (i < n) {
            uint32_t cp = codepoints[i];
            if (cp == '\n') {
                push(start, i, inked);
                start = ++i;
                x = inked = 0, lastSpace = SIZE_MAX, prev = nullptr;
                continue;
            }
            const Font::Glyph& g = font.Metrics(cp);
            float adv = ((prev ? font.Kerning(*prev, g) : 0) + g.advance) * scale;
            // Spaces may hang over the edge; only another character breaks the line. With glyphs
            // of 10, a space of 5 and maxWidth 30, "aa bb" stands at 25 after the space and b
            // would end at 35, so the line closes at the space with width 20 and b is measured
            // afresh. The test i > start lets a line's first codepoint through however narrow the
            // width, so the loop keeps advancing.
            if (maxWidth > 0 && cp != ' ' && i > start && x + adv > maxWidth) {
                // The space belongs to neither line. If the line has none, the word is split
                // before the codepoint that did not fit.
                if (lastSpace != SIZE_MAX) {
                    push(start, lastSpace, widthAtSpace);
                    start = i = lastSpace + 1;
                } else {
                    push(start, i, inked);
                    start = i;
                }
                x = inked = 0, lastSpace = SIZE_MAX, prev = nullptr;
                continue;
            }
            if (cp == ' ') lastSpace = i, widthAtSpace = inked;
            x += adv;
            if (cp != ' ') inked = x;
            prev = &g;
            ++i;
        }
        // Pushed even when empty, so empty text counts as one line and a trailing newline adds
        // one.
        push(start, n, inked);
        return widest;
    }

    void Glyphs(const TextStyle& style, float size, float left, float right, float firstBaseline) {
        Font& font = FontOf(style);
        // k turns baked pixels into screen pixels. At size 24 it is 0.5, so half a screen pixel
        // spans one baked pixel and the smoothing is about 0.084; larger text gets a smaller
        // value, which keeps its edge equally narrow on screen.
        float scale = font.Scale(size), k = size / Font::kBakeSize;
        float lineStep = font.LineHeight(size) * style.lineSpacing;
        uint32_t rgba = Pack(style.color);
        QuadShape shape;
        // Half a screen pixel of distance either side of the outline.
        shape.sdf = std::max(0.5f * Font::kSdfPerPixel / k, 0.001f);
        Bounds limit{};
        if (clipOn) limit = {clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
        const Bounds* lim = clipOn ? &limit : nullptr;
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& line = lines[li];
            float x = style.align == Align::Left    ? left
                      : style.align == Align::Right ? right - line.width
                                                    : (left + right - line.width) * 0.5f;
            // Only the line's start is rounded; the pen stays fractional within it, so rounding
            // errors do not add up.
            x = std::round(x);
            float baseline = std::round(firstBaseline - lineStep * float(li));
            const Font::Glyph* prev = nullptr;
            for (size_t i = line.begin; i < line.end; ++i) {
                const Font::Glyph& g = font.Baked(codepoints[i], *atlas);
                // Kerning and advance must add up as they do in Layout, or alignment would use a
                // width that differs from the drawn one.
                if (prev) x += font.Kerning(*prev, g) * scale;
                if (!g.blank) {
                    const AtlasRegion& r = g.region;
                    float x0 = x + g.left * k, y1 = baseline + g.top * k;
                    float x1 = x0 + r.w * k, y0 = y1 - r.h * k;
                    PushQuad(r.page, {x0, y0, x1, y1}, ToUv(r.page, r, 0, float(r.h), float(r.w), 0), rgba, shape, lim);
                }
                x += g.advance * scale;
                prev = &g;
            }
        }
    }

    // Transforms and lights the vertices on the CPU, so a later SetLight does not affect this
    // mesh. Bad indices throw std::invalid_argument and leave the queued world as it was.
    void AddMesh(const MeshView& mesh, const Mat4& m, Color tint, bool lit) {
        if (mesh.indices.size() % 3 != 0)
            throw std::invalid_argument("mesh '" + std::string(mesh.name) + "': index count is not a multiple of 3");
        const size_t nv = mesh.vertices.size();
        bool blended = tint.a < 1;
        // One translucent vertex sends the whole mesh down the blended path, where it is sorted
        // and writes no depth.
        for (size_t i = 0; i < nv && !blended; ++i) blended = mesh.vertices[i].color.a < 1;

        // Normals go through the inverse transpose (cofactors; the scale is normalised away).
        float a = m.At(0, 0), b = m.At(0, 1), c = m.At(0, 2);
        float d = m.At(1, 0), e = m.At(1, 1), f = m.At(1, 2);
        float g = m.At(2, 0), h = m.At(2, 1), k = m.At(2, 2);
        const float n00 = e * k - f * h, n01 = f * g - d * k, n02 = d * h - e * g;
        const float n10 = c * h - b * k, n11 = a * k - c * g, n12 = b * g - a * h;
        const float n20 = b * f - c * e, n21 = c * d - a * f, n22 = a * e - b * d;
        Vec3 toLight = (-light.direction).Normalized();

        std::vector<uint32_t>& idx = blended ? blendIdx : opaqueIdx;
        const uint32_t base = uint32_t(worldVerts.size());
        const size_t first = idx.size();
        idx.resize(first + mesh.indices.size());
        uint32_t* out = idx.data() + first;
        // Indices shift by the vertices already queued: with base 100, index 2 becomes 102.
        // Checking before the vertices are added means a bad index has only this list to undo.
        for (uint32_t i : mesh.indices) {
            if (i >= nv) {
                idx.resize(first);
                throw std::invalid_argument("mesh '" + std::string(mesh.name) + "': index " + std::to_string(i) +
                                            " beyond its " + std::to_string(nv) + " vertices");
            }
            *out++ = base + i;
        }

        worldVerts.resize(base + nv);
        WorldVertex* w = worldVerts.data() + base;
        // Flat-shaded meshes repeat a face's normal on each of its corners: light it once.
        Vec3 lastNormal{0, 0, 0};
        Color shade = lit ? light.ambient : Color{1, 1, 1};
        bool haveShade = !lit;
        for (const MeshVertex& v : mesh.vertices) {
            Vec3 p = m.TransformPoint(v.position);
            // Without haveShade, a first vertex with a zero normal would match the initial
            // lastNormal and skip the calculation.
            if (lit && (!haveShade || !(v.normal == lastNormal))) {
                const Vec3& n = v.normal;
                Vec3 wn{n00 * n.x + n01 * n.y + n02 * n.z, n10 * n.x + n11 * n.y + n12 * n.z,
                        n20 * n.x + n21 * n.y + n22 * n.z};
                float len2 = Vec3::Dot(wn, wn);
                // A zero normal, or one flattened to zero by the scale, would divide by zero; it
                // gets ambient light alone. So do faces turned away from the light.
                float ndl = len2 > 0 ? std::max(0.f, Vec3::Dot(wn, toLight) / std::sqrt(len2)) : 0.f;
                shade = {light.ambient.r + light.color.r * ndl, light.ambient.g + light.color.g * ndl,
                         light.ambient.b + light.color.b * ndl};
                lastNormal = n;
                haveShade = true;
            }
            *w++ = {p.x, p.y, p.z,
                    Pack(v.color.r * tint.r * shade.r, v.color.g * tint.g * shade.g, v.color.b * tint.b * shade.b,
                         v.color.a * tint.a)};
        }
        if (blended) {
            Vec3 origin{m.At(0, 3), m.At(1, 3), m.At(2, 3)};
            // Eye space looks down -z, so the sign is flipped to make farther meshes larger. This
            // uses the view set at the time of the call, while Flush draws everything with the
            // latest one, so set the camera before drawing meshes.
            float depth = -view.TransformPoint(origin).z;
            blendDraws.push_back({uint32_t(first), uint32_t(mesh.indices.size()), depth, uint32_t(blendDraws.size())});
        }
        building.meshes++;
    }

    void Flush() {
        // glClear obeys the scissor test and the write masks, so these are reset first in case
        // other drawing changed them.
        glViewport(0, 0, width, height);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glClearDepthf(1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Alpha has its own factors so that an opaque frame stays opaque: 0.5 over 1 gives 0.5 + 1
        // * 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        // World: opaque first, then blended back to front without writing depth.
        if (!opaqueIdx.empty() || !blendIdx.empty()) {
            // std::sort does not keep equal elements in place, so call order settles equal depths
            // and the result stays the same from frame to frame.
            std::sort(blendDraws.begin(), blendDraws.end(), [](const BlendDraw& x, const BlendDraw& y) {
                return x.depth != y.depth ? x.depth > y.depth : x.order < y.order;
            });
            // assign() would size the kept list exactly, so each busier frame than any before reallocated.
            const size_t total = opaqueIdx.size() + blendIdx.size();
            if (worldIdx.capacity() < total) worldIdx.reserve(std::max(total, worldIdx.capacity() * 2));
            worldIdx.assign(opaqueIdx.begin(), opaqueIdx.end());
            for (const BlendDraw& bd : blendDraws)
                worldIdx.insert(worldIdx.end(), blendIdx.begin() + bd.first, blendIdx.begin() + bd.first + bd.count);

            glUseProgram(worldProgram);
            glUniformMatrix4fv(uViewProj, 1, GL_FALSE, viewProj.m);
            glBindVertexArray(worldVao);
            Upload(GL_ARRAY_BUFFER, worldVbo, worldVboCap, worldVerts.data(), worldVerts.size() * sizeof(WorldVertex));
            Upload(GL_ELEMENT_ARRAY_BUFFER, worldIbo, worldIboCap, worldIdx.data(), worldIdx.size() * 4);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            if (!opaqueIdx.empty()) {
                glDisable(GL_BLEND);
                glDrawElements(GL_TRIANGLES, GLsizei(opaqueIdx.size()), GL_UNSIGNED_INT, nullptr);
                building.drawCalls++;
            }
            if (!blendIdx.empty()) {
                glEnable(GL_BLEND);
                // Blended meshes are still hidden by opaque ones in front, but writing their depth
                // could hide other blended triangles drawn after them. The offset skips the opaque
                // indices, 4 bytes each.
                glDepthMask(GL_FALSE);
                glDrawElements(GL_TRIANGLES, GLsizei(blendIdx.size()), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(opaqueIdx.size() * 4));
                glDepthMask(GL_TRUE);
                building.drawCalls++;
            }
            building.triangles += int(worldIdx.size() / 3);
        }

        // Interface: one call per run of quads on the same atlas page, in call order.
        if (!uiVerts.empty()) {
            glDisable(GL_DEPTH_TEST);
            glEnable(GL_BLEND);
            glUseProgram(uiProgram);
            glUniform2f(uScreen, float(width), float(height));
            glUniform1i(uAtlas, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindVertexArray(uiVao);
            size_t quads = uiVerts.size() / 4;
            // The pattern does not depend on the frame, so it is rebuilt only when quads exceed
            // what it covers: if it covers 100, then 120 quads extend it to 200. Quad 1 reads
            // vertices 4, 5, 6 and 6, 7, 4.
            if (quads > uiIndexQuads) {
                uiIndexQuads = std::max(quads, uiIndexQuads * 2);
                uiIdx.clear();
                uiIdx.reserve(uiIndexQuads * 6);
                for (uint32_t q = 0; q < uiIndexQuads; ++q)
                    for (uint32_t o : {0u, 1u, 2u, 2u, 3u, 0u}) uiIdx.push_back(q * 4 + o);
                Upload(GL_ELEMENT_ARRAY_BUFFER, uiIbo, uiIboCap, uiIdx.data(), uiIdx.size() * 4);
            }
            Upload(GL_ARRAY_BUFFER, uiVbo, uiVboCap, uiVerts.data(), uiVerts.size() * sizeof(UiVertex));
            for (const Segment& s : segments) {
                glBindTexture(GL_TEXTURE_2D, atlas->Texture(s.page));
                glDrawElements(GL_TRIANGLES, GLsizei(s.quads * 6), GL_UNSIGNED_INT,
                               reinterpret_cast<const void*>(size_t(s.firstQuad) * 6 * 4));
                building.drawCalls++;
            }
            building.triangles += int(quads * 2);
        }
        // Unbinding keeps index buffers bound by later code from being recorded in uiVao.
        glBindVertexArray(0);
    }

    // Needs the context current; GL ignores handles that are 0. Sprite regions refer to the atlas,
    // so both go together, while glyph regions are dropped by the next Font::Load.
    void Release() {
        if (worldProgram) glDeleteProgram(worldProgram);
        if (uiProgram) glDeleteProgram(uiProgram);
        GLuint buffers[] = {worldVbo, worldIbo, uiVbo, uiIbo};
        glDeleteBuffers(4, buffers);
        GLuint vaos[] = {worldVao, uiVao};
        glDeleteVertexArrays(2, vaos);
        worldProgram = uiProgram = 0;
        worldVbo = worldIbo = uiVbo = uiIbo = worldVao = uiVao = 0;
        atlas.reset();
        sprites.clear();
        ready = false;
    }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

// A failed Init has already released its objects, so only a ready renderer has any left. The
// context must still be current.
Renderer::~Renderer() {
    if (impl_->ready) impl_->Release();
}

const std::string& Renderer::Error() const { return impl_->error; }
bool Renderer::Initialized() const { return impl_->ready; }
const FrameStats& Renderer::Stats() const { return impl_->stats; }

// Calling it again rebuilds everything. On failure it returns false with the reason in Error, and
// interface calls then do nothing. Fonts load before any GL object is made, so a missing font
// needs no cleanup.
bool Renderer::Init(const RendererOptions& options) {
    Impl& r = *impl_;
    if (r.ready) r.Release();
    r.error.clear();
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        r.error = "no current OpenGL ES context";
        return false;
    }
    int major = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    // A context older than ES 3.0 rejects GL_MAJOR_VERSION and leaves major at 0. Emptying the
    // queue also keeps earlier errors from being blamed on the set-up at the last check.
    while (glGetError() != GL_NO_ERROR) {}
    if (major < 3) {
        r.error = std::string("OpenGL ES 3.0 needed, the context offers ") + reinterpret_cast<const char*>(version);
        return false;
    }
    std::string paths[2] = {options.regularFont.empty() ? DefaultFontPath(FontStyle::Regular) : options.regularFont,
                            options.boldFont.empty() ? DefaultFontPath(FontStyle::Bold) : options.boldFont};
    for (int i = 0; i < 2; ++i) {
        std::string e = r.fonts[i].Load(paths[i]);
        if (!e.empty()) {
            r.error = e;
            return false;
        }
    }
    r.worldProgram = Link(kWorldVs, kWorldFs, r.error);
    // If the world program fails, uiProgram stays 0 and the message is kept, so the one test below
    // covers both.
    if (r.worldProgram) r.uiProgram = Link(kUiVs, kUiFs, r.error);
    if (!r.uiProgram) {
        r.Release();
        return false;
    }
    r.uViewProj = glGetUniformLocation(r.worldProgram, "uViewProj");
    r.uScreen = glGetUniformLocation(r.uiProgram, "uScreen");
    r.uAtlas = glGetUniformLocation(r.uiProgram, "uAtlas");

    glGenVertexArrays(1, &r.worldVao);
    glGenBuffers(1, &r.worldVbo);
    glGenBuffers(1, &r.worldIbo);
    glBindVertexArray(r.worldVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.worldVbo);
    // The vertex array stores this binding, so binding worldVao in Flush brings it back. The
    // attribute calls below take their buffer from the GL_ARRAY_BUFFER binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.worldIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(WorldVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(WorldVertex),
                          reinterpret_cast<void*>(offsetof(WorldVertex, rgba)));

    glGenVertexArrays(1, &r.uiVao);
    glGenBuffers(1, &r.uiVbo);
    glGenBuffers(1, &r.uiIbo);
    glBindVertexArray(r.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, r.uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.uiIbo);
    auto attr = [](GLuint loc, int n, GLenum type, bool norm, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, sizeof(UiVertex),
                              reinterpret_cast<void*>(offset));
    };
    attr(0, 2, GL_FLOAT, false, offsetof(UiVertex, x));
    attr(1, 2, GL_FLOAT, false, offsetof(UiVertex, u));
    attr(2, 4, GL_UNSIGNED_BYTE, true, offsetof(UiVertex, rgba));
    attr(3, 4, GL_FLOAT, false, offsetof(UiVertex, sx));
    attr(4, 2, GL_FLOAT, false, offsetof(UiVertex, radius));
    glBindVertexArray(0);
    r.worldVboCap = r.worldIboCap = r.uiVboCap = r.uiIboCap = 0;
    r.uiIndexQuads = 0;

    // Opens the first page at once, so the error check below covers its texture too.
    r.atlas = std::make_unique<Atlas>(std::max(options.atlasSize, 64));

    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        r.error = "OpenGL error " + std::to_string(err) + " while setting up";
        r.Release();
        return false;
    }
    r.ready = true;
    r.UpdateCamera();
    return true;
}

// The lists are emptied but keep their memory; camera, light and atlas carry over. A size of 0 is
// raised to 1 so that the aspect ratio cannot divide by zero.
void Renderer::BeginFrame(int width, int height, Color clearColor) {
    Impl& r = *impl_;
    r.width = std::max(width, 1);
    r.height = std::max(height, 1);
    r.clear = clearColor;
    r.clipOn = false;
    r.worldVerts.clear();
    r.opaqueIdx.clear();
    r.blendIdx.clear();
    r.blendDraws.clear();
    r.uiVerts.clear();
    r.segments.clear();
    r.building = {};
    r.UpdateCamera();
}

void Renderer::SetCamera(const Camera& camera) {
    impl_->camera = camera;
    impl_->UpdateCamera();
}

void Renderer::SetLight(const Light& light) { impl_->light = light; }

namespace {
MeshView ViewOf(const Mesh& mesh) { return {mesh.name, mesh.vertices, mesh.indices}; }
}  // namespace

void Renderer::DrawMesh(const Mesh& mesh, Vec3 position, Quat rotation, Vec3 scale, Color tint, bool lit) {
    impl_->AddMesh(ViewOf(mesh), Mat4::TRS(position, rotation, scale), tint, lit);
}

void Renderer::DrawMesh(const Mesh& mesh, const Mat4& model, Color tint, bool lit) {
    impl_->AddMesh(ViewOf(mesh), model, tint, lit);
}

void Renderer::DrawMesh(const MeshView& mesh, const Mat4& model, Color tint, bool lit) {
    impl_->AddMesh(mesh, model, tint, lit);
}

// Gives pixels from the lower left, with z from 0 at the near plane to 1 at the far one.
// TransformPoint drops w, which the perspective division needs, so the rows are written out. On a
// frame 800 wide, cx / cw = 0.5 lands at 600.
Vec3 Renderer::WorldToScreen(Vec3 p) const {
    const Mat4& m = impl_->viewProj;
    float cx = m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3);
    float cy = m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3);
    float cz = m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3);
    float cw = m.At(3, 0) * p.x + m.At(3, 1) * p.y + m.At(3, 2) * p.z + m.At(3, 3);
    if (cw <= 0) return {0, 0, -1};  // behind the camera
    return {(cx / cw + 1) * 0.5f * float(impl_->width), (cy / cw + 1) * 0.5f * float(impl_->height),
            (cz / cw + 1) * 0.5f};
}

void Renderer::DrawRect(Rect rect, Color color, float cornerRadius) {
    if (!impl_->ready) return;
    SpriteStyle s;
    s.tint = color;
    s.cornerRadius = cornerRadius;
    impl_->AddSprite(nullptr, rect, s);
}

void Renderer::DrawSprite(const SpriteRef& sprite, Rect rect, const SpriteStyle& style) {
    if (!impl_->ready) return;
    impl_->AddSprite(sprite, rect, style);
}

void Renderer::DrawText(std::string_view utf8, Rect rect, const TextStyle& style) {
    Impl& r = *impl_;
    if (!r.ready) return;
    DecodeUtf8(utf8, r.codepoints);
    const Font& font = r.FontOf(style);
    float size = style.size;
    float widest = r.Layout(font, size, style.wrap ? rect.w : 0, r.lines);
    auto height = [&](float s) { return font.LineHeight(s) * style.lineSpacing * float(r.lines.size()); };
    // Shrinking: scale by the overflow, then step down while wrapping still overflows.
    for (int tries = 0; style.shrinkToFit && tries < 8; ++tries) {
        // The worse of the two overflows counts. Unwrapped text scales linearly, so an overflow of
        // 1.25 gives 0.8 and fits at once. Wrapped text may need fewer lines when smaller, so each
        // step takes off at most 10 percent, and eight steps end at about 43 percent of the size.
        float over = std::max(widest / std::max(rect.w, 1.f), height(size) / std::max(rect.h, 1.f));
        if (over <= 1.0001f) break;
        size *= style.wrap ? std::max(0.9f, 1.f / over) : 1.f / over;
        widest = r.Layout(font, size, style.wrap ? rect.w : 0, r.lines);
    }
    // Spacing beyond 1 is split above and below each line: height 20 with spacing 1.5 gives a step
    // of 30 and a gap of 5 at the top. Centred, a block of 60 in a rect 100 high starts 80 above
    // its bottom, 20 from either edge.
    float lineStep = font.LineHeight(size) * style.lineSpacing;
    float block = lineStep * float(r.lines.size());
    float top = style.valign == VAlign::Top      ? rect.y + rect.h
                : style.valign == VAlign::Bottom ? rect.y + block
                                                 : rect.y + (rect.h + block) * 0.5f;
    // The line box holds ascent over descent; the first baseline sits an ascent below its top.
    float firstBaseline = top - (lineStep - font.LineHeight(size)) * 0.5f - font.Ascent(size);
    r.Glyphs(style, size, rect.x, rect.x + rect.w, firstBaseline);
}

void Renderer::DrawTextAt(std::string_view utf8, Vec2 pos, const TextStyle& style) {
    Impl& r = *impl_;
    if (!r.ready) return;
    DecodeUtf8(utf8, r.codepoints);
    // Width 0 turns wrapping off. Passing pos.x as both left and right aligns to that point:
    // right-aligned text ends there and centred text straddles it. pos.y is the first baseline.
    r.Layout(r.FontOf(style), style.size, 0, r.lines);
    r.Glyphs(style, style.size, pos.x, pos.x, pos.y);
}

Vec2 Renderer::MeasureText(std::string_view utf8, const TextStyle& style, float maxWidth) const {
    // Measuring reuses the frame's scratch buffers; it changes nothing that is drawn.
    Impl& r = *impl_;
    if (!r.ready) return {};
    DecodeUtf8(utf8, r.codepoints);
    const Font& font = r.FontOf(style);
    float widest = r.Layout(font, style.size, maxWidth, r.lines);
    return {widest, font.LineHeight(style.size) * style.lineSpacing * float(r.lines.size())};
}

float Renderer::LineHeight(const TextStyle& style) const {
    if (!impl_->ready) return 0;
    return impl_->FontOf(style).LineHeight(style.size) * style.lineSpacing;
}

// Elements are cut as they are queued, so this affects later interface calls only. A new clip
// replaces the old one instead of narrowing it.
void Renderer::SetClip(Rect rect) {
    impl_->clipOn = true;
    impl_->clip = rect;
}

void Renderer::ClearClip() { impl_->clipOn = false; }

void Renderer::EndFrame() {
    Impl& r = *impl_;
    if (!r.ready) return;
    // Flush adds the draw calls and triangles to building, so the copy has to follow it.
    r.Flush();
    r.stats = r.building;
}

// Uses the size from the last BeginFrame. Call it after EndFrame and before a buffer swap, which
// may leave the contents undefined.
Image Renderer::ReadPixels() const {
    Image img;
    img.width = impl_->width;
    img.height = impl_->height;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL reads bottom row first; images here are rows from the top.
    const size_t row = size_t(img.width) * 4;
    std::vector<uint8_t> tmp(row);
    // Rows trade places from the outside in: of 5 rows, 0 swaps with 4 and 1 with 3, and the
    // middle one stays.
    for (int y = 0; y < img.height / 2; ++y) {
        uint8_t* a = &img.rgba[size_t(y) * row];
        uint8_t* b = &img.rgba[size_t(img.height - 1 - y) * row];
        std::copy(a, a + row, tmp.begin());
        std::copy(b, b + row, a);
        std::copy(tmp.begin(), tmp.end(), b);
    }
    return img;
}

// Qualified because the member hides the free function of the same name.
bool Renderer::WritePng(const std::string& path) const { return render::WritePng(ReadPixels(), path); }

}  // namespace render
