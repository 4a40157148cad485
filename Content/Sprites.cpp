/*
 * Paints the interface's pictures in code and hands them to the app as sprites. A picture function
 * makes a Picture, calls Fill and Stroke from back to front with distance functions built from the
 * helpers below, and ends with Finish, which turns the float buffer into bytes. Entries pairs
 * names with those functions; SpriteNames, MakeSprites and LazySprites all walk that one table, so
 * they agree on order. Two thread-local flags steer the painting: whether pixels are made at all,
 * and whether empty tiles are skipped. RegisterSprites picks unpainted, lazy or fully painted
 * sprites from the app's options.
 */
#include "Content/Sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "Content/Worlds.h"

// Every picture is a few shapes given as signed distances in pixels (negative inside), filled with
// one pixel of anti-aliased edge and composited back to front into a straight-alpha RGBA buffer.
// Picture coordinates run from the top left, y down, as the sprite's rows do.
namespace {

constexpr float kPi = 3.14159265358979f;

// A point or an offset in picture pixels, y down. Moving a shape by an offset is done by
// subtracting that offset from the sample point before measuring.
struct P {
    float x = 0, y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, float s) { return {a.x * s, a.y * s}; }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float Len(P a) { return std::sqrt(Dot(a, a)); }
// A turn by a fixed angle, its sine and cosine worked out once rather than at every pixel.
struct Turn {
    // The defaults are sine 0 and cosine 1, a turn by nothing.
    float s = 0, k = 1;
};
Turn TurnBy(float degrees) {
    float r = degrees * kPi / 180.f;
    return {std::sin(r), std::cos(r)};
}
// Turns p about c. With y down a positive angle goes clockwise on screen: at 90 degrees a point
// right of c lands below it. Turning the sample point by an angle turns the drawn shape by the
// opposite one, which is why IconGear negates its angles.
P Rotate(P p, P c, Turn t) {
    P d = p - c;
    return {c.x + d.x * t.k - d.y * t.s, c.y + d.x * t.s + d.y * t.k};
}

// hx and hy are half sizes measured to the outer edge, corners included, and r should not exceed
// either. With hx = hy = 56 and r = 40, a point 56 to the right of c has qx = 40 and qy = -16, so
// the result is 40 + 0 - 40 = 0: exactly on the edge.
float RoundBox(P p, P c, float hx, float hy, float r) {
    float qx = std::fabs(p.x - c.x) - (hx - r), qy = std::fabs(p.y - c.y) - (hy - r);
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}
float Circle(P p, P c, float r) { return Len(p - c) - r; }
// A line with round ends, 2r thick. h is the place of the nearest point along the line, 0 at a and
// 1 at b; the clamp makes points past an end measure to that end.
float Segment(P p, P a, P b, float r) {
    P pa = p - a, ba = b - a;
    float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.f, 1.f);
    return Len(pa - ba * h) - r;
}
// Distance to a closed polygon, exact (winding by crossings).
float Polygon(P p, const std::vector<P>& v) {
    // The smallest distance is kept squared, so a single square root at the end serves all the
    // edges. The first vertex is read at once: the outline must not be empty.
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    // j starts at the last vertex, so the closing edge is measured too and callers do not repeat
    // the first point.
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        P e = v[j] - v[i], w = p - v[i];
        P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.f, 1.f);
        d = std::min(d, Dot(b, b));
        // Whether the edge crosses the horizontal line through p on one particular side. One end
        // is tested with >= and the other with <, so a vertex shared by two edges at p's height is
        // not counted twice. An odd number of crossings leaves s at -1, inside, whichever way
        // round the vertices are listed.
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
// The union of thick segments, so joints and ends are round. With fewer than two points the
// distance stays at 1e9 and nothing gets painted.
float Polyline(P p, const std::vector<P>& pts, float r) {
    float d = 1e9f;
    for (size_t i = 1; i < pts.size(); ++i) d = std::min(d, Segment(p, pts[i - 1], pts[i], r));
    return d;
}
// Vertices alternate between the outer and the inner radius, starting with a tip. The default
// rotation of -90 points that tip up, as y runs down; with five points the step is 36 degrees,
// giving ten vertices.
std::vector<P> StarPoints(P c, float outer, float inner, int points, float rotation = -90) {
    std::vector<P> v;
    for (int i = 0; i < points * 2; ++i) {
        float a = (rotation + i * 180.f / points) * kPi / 180.f;
        float r = i % 2 ? inner : outer;
        v.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
    }
    return v;
}

// The clamp matters to Vertical: above y0 and below y1 the gradient holds its end colours instead
// of running past them.
Color Mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.f, 1.f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Captures by value, since the returned paint outlives this call's parameters. y0 and y1 must
// differ. From 10 to 110, a pixel at y = 60 gets the even mix.
auto Vertical(Color top, Color bottom, float y0, float y1) {
    return [=](P p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}
Color Hex(unsigned rgb, float a = 1) { return Color::Hex(rgb, a); }

// Whether the pictures being made get their pixels: an app that never draws needs only their names
// and sizes, and painting is nearly all of its start-up.
thread_local bool t_paint = true;
// Whether Fill may pass over whole tiles that lie far outside a shape (off only to check that it
// paints the same).
thread_local bool t_skipTiles = true;

// One picture in the making: straight-alpha floats, four to a pixel, row by row from the top.
// Later fills cover earlier ones, so the order of calls is the stacking order.
class Picture {
public:
    // The paint flag is read once, here, so a picture is painted fully or not at all even if
    // t_paint changes later. The size is multiplied as size_t so that a large picture does not
    // overflow int.
    Picture(std::string name, int w, int h)
        : name_(std::move(name)), w_(w), h_(h), paint_(t_paint), px_(paint_ ? size_t(w) * h * 4 : 0, 0.f) {}
    int width() const { return w_; }
    int height() const { return h_; }
    P center() const { return {w_ * 0.5f, h_ * 0.5f}; }

    // Fills the inside of `sdf`, with an edge `soft` pixels wide (1 for a crisp anti-aliased edge,
    // more for shadows and glows). A template, so that each pixel calls the shape and the paint
    // straight: a fifth fewer instructions than through std::function.
    template <class Shape, class Colour>
    void Fill(const Shape& sdf, const Colour& paint, float soft = 1) {
        // Without paint the buffer is empty, and Blend would write outside it.
        if (!paint_) return;
        // Most shapes cover a small part of their picture. A pixel is left alone where the distance
        // is at least half the edge, and the distance at a tile's centre bounds those in the tile:
        // no shape's distance changes by more than kSlope a pixel (wavy bands come nearest).
        constexpr int kTile = 8;
        constexpr float kSlope = 2;
        for (int ty = 0; ty < h_; ty += kTile)
            for (int tx = 0; tx < w_; tx += kTile) {
                const int x1 = std::min(tx + kTile, w_), y1 = std::min(ty + kTile, h_);
                // Tiles on the right and bottom borders may be smaller than 8 by 8, so the centre
                // and the reach come from the tile's real extent.
                const P centre{(tx + x1) * 0.5f, (ty + y1) * 0.5f};
                // The furthest the distance can fall between the centre and a corner. For a full
                // tile that is 2 * hypot(4, 4), about 11.3, so with a one-pixel edge a tile is
                // skipped once its centre lies about 11.8 or more outside the shape. A new shape
                // whose distance changes faster than kSlope a pixel could lose whole tiles.
                const float reach = kSlope * std::hypot((x1 - tx) * 0.5f, (y1 - ty) * 0.5f);
                if (t_skipTiles && sdf(centre) - reach >= 0.5f * soft) continue;
                for (int y = ty; y < y1; ++y)
                    for (int x = tx; x < x1; ++x) {
                        // Sampled at the pixel's centre, which keeps shapes given in whole
                        // coordinates symmetrical.
                        P p{x + 0.5f, y + 0.5f};
                        float d = sdf(p);
                        // Half covered on the outline itself, full from soft / 2 inside, nothing
                        // from soft / 2 outside. A wide edge therefore also reaches outward: with
                        // soft = 10 a shadow extends 5 pixels past its shape.
                        float cover = std::clamp(0.5f - d / soft, 0.f, 1.f);
                        // Wide edges are eased at both ends so that no line shows where a shadow
                        // starts: a cover of 0.25 becomes about 0.16, while 0, 0.5 and 1 stay as
                        // they are.
                        if (soft > 1) cover = cover * cover * (3 - 2 * cover);
                        if (cover <= 0) continue;
                        Blend(x, y, paint(p), cover);
                    }
            }
    }
    // The flat-colour form. It is the more specialised template, so a Color argument lands here
    // and a callable paint goes to the one above.
    template <class Shape>
    void Fill(const Shape& sdf, Color c, float soft = 1) {
        Fill(
            sdf, [c](P) { return c; }, soft);
    }
    // A line of `width` along the edge of `sdf`.
    template <class Shape>
    void Stroke(const Shape& sdf, Color c, float width) {
        // The absolute distance is zero on the outline and grows both ways, so half of the line
        // lies inside the shape and half outside.
        Fill([&](P p) { return std::fabs(sdf(p)) - width * 0.5f; }, c);
    }

    // Rounds the floats to bytes, clamping first because a value outside 0 to 1 would not fit a
    // byte. An unpainted picture yields empty rgba but still its name, size and borders. The
    // borders are in pixels, and their order is left, bottom, right, top.
    SpriteRef Finish(float left = 0, float bottom = 0, float right = 0, float top = 0) const {
        auto s = std::make_shared<Sprite>();
        s->name = name_;
        s->width = w_;
        s->height = h_;
        s->rgba.resize(px_.size());
        for (size_t i = 0; i < px_.size(); ++i)
            s->rgba[i] = static_cast<uint8_t>(std::lround(std::clamp(px_[i], 0.f, 1.f) * 255.f));
        s->border[0] = left;
        s->border[1] = bottom;
        s->border[2] = right;
        s->border[3] = top;
        return s;
    }

private:
    // Puts c over what is there. Colours are stored unmultiplied, so the weighted sum is divided
    // by the new alpha. Half-transparent white over opaque black gives alpha 1 and grey 0.5; over
    // an empty pixel it gives pure white with alpha 0.5, with no dark fringe.
    void Blend(int x, int y, Color c, float cover) {
        float* d = &px_[(size_t(y) * w_ + x) * 4];
        float sa = c.a * cover, da = d[3];
        float oa = sa + da * (1 - sa);
        // Transparent paint on an empty pixel: leaving early avoids dividing by zero.
        if (oa <= 0) return;
        d[0] = (c.r * sa + d[0] * da * (1 - sa)) / oa;
        d[1] = (c.g * sa + d[1] * da * (1 - sa)) / oa;
        d[2] = (c.b * sa + d[2] * da * (1 - sa)) / oa;
        d[3] = oa;
    }

    std::string name_;
    int w_, h_;
    // Must stay declared before px_, whose initialiser reads it: members are initialised in order
    // of declaration.
    bool paint_;
    std::vector<float> px_;
};

// ---- panels and buttons ----

// A white card with a soft shadow, tinted by the image colour; the corners stay round when stretched.
SpriteRef Panel(const char* name, float radius) {
    // The card runs from x = 8 to 120. At the larger radius in the table, 40, its corners end at x
    // = 48, just where the border of 48 ends, so a larger radius would need larger borders.
    Picture pic(name, 128, 128);
    pic.Fill([&](P p) { return RoundBox(p, {64, 68}, 56, 56, radius); }, Color{0, 0, 0, 0.28f}, 10);
    pic.Fill([&](P p) { return RoundBox(p, {64, 62}, 56, 56, radius); }, Color{1, 1, 1, 1});
    return pic.Finish(48, 48, 48, 48);
}

// A chunky casual button: a darker lip below, a gradient face and a gloss band on top.
SpriteRef ButtonPicture(const char* name, unsigned lip, unsigned top, unsigned bottom, unsigned rim) {
    Picture pic(name, 128, 128);
    const float r = 34;
    pic.Fill([&](P p) { return RoundBox(p, {64, 70}, 58, 54, r); }, Color{0, 0, 0, 0.25f}, 6);
    // The lip reaches down to y = 120 and the face drawn over it only to 112: the 8 pixels between
    // are the visible lip.
    pic.Fill([&](P p) { return RoundBox(p, {64, 66}, 58, 54, r); }, Hex(lip));
    pic.Fill([&](P p) { return RoundBox(p, {64, 60}, 58, 52, r); }, Vertical(Hex(top), Hex(bottom), 10, 110));
    // Inset by 2 with the radius also reduced by 2, so the line keeps an even distance from the
    // face's edge round the corners. It covers from 0.5 to 3.5 pixels inside that edge.
    pic.Stroke([&](P p) { return RoundBox(p, {64, 60}, 56, 50, r - 2); }, Hex(rim, 0.55f), 3);
    pic.Fill([&](P p) { return RoundBox(p, {64, 30}, 46, 14, 14); }, Color{1, 1, 1, 0.22f}, 2);
    return pic.Finish(44, 44, 44, 44);
}

// A round-ended bar for the level progress and the bonus countdown.
SpriteRef Bar() {
    // The radius equals the half height, so the ends are half circles. They finish at x = 20 and
    // 44, exactly at the borders, and only the straight part between lies outside them.
    Picture pic("Bar", 64, 40);
    pic.Fill([&](P p) { return RoundBox(p, {32, 20}, 31, 19, 19); }, Color{1, 1, 1, 1});
    return pic.Finish(20, 20, 20, 20);
}

// A card like Panel's with a coloured rim. The rim is a full card in its own colour, and the face
// is a smaller card laid over it.
SpriteRef Location(const char* name, unsigned face, unsigned rim, float rimWidth) {
    Picture pic(name, 128, 128);
    pic.Fill([&](P p) { return RoundBox(p, {64, 68}, 56, 56, 28); }, Color{0, 0, 0, 0.25f}, 8);
    pic.Fill([&](P p) { return RoundBox(p, {64, 62}, 56, 56, 28); }, Hex(rim));
    pic.Fill(
        [&](P p) {
            // The rim's width comes off the half sizes and the radius alike, which keeps the rim
            // equally thick round the corners. It has to stay below the radius of 28.
            return RoundBox(p, {64, 62}, 56 - rimWidth, 56 - rimWidth, 28 - rimWidth);
        },
        Vertical(Hex(face), Mix(Hex(face), Hex(0x000000), 0.08f), 10, 118));
    return pic.Finish(44, 44, 44, 44);
}

SpriteRef Switch(const char* name, bool on) {
    Picture pic(name, 160, 88);
    Color track = on ? Hex(0x3CC35A) : Hex(0xB9BEC8);
    pic.Fill([&](P p) { return RoundBox(p, {80, 46}, 76, 40, 40); }, Color{0, 0, 0, 0.18f}, 4);
    pic.Fill([&](P p) { return RoundBox(p, {80, 44}, 76, 40, 40); }, track);
    // The track's round ends are centred at x = 44 and 116. The knob takes one of those centres,
    // and its radius of 32 against 40 leaves an even 8 pixels of track around it.
    P knob{on ? 116.f : 44.f, 44};
    pic.Fill([&](P p) { return Circle(p, knob + P{0, 3}, 32); }, Color{0, 0, 0, 0.2f}, 4);
    pic.Fill([&](P p) { return Circle(p, knob, 32); }, Vertical(Hex(0xFFFFFF), Hex(0xE4E7EC), 12, 76));
    return pic.Finish();
}

// ---- icons (128 x 128) ----

void Ball(Picture& pic, P c, float r, unsigned colour) {
    pic.Fill([&](P p) { return Circle(p, c + P{0, 3}, r); }, Color{0, 0, 0, 0.22f}, 3);
    pic.Fill([&](P p) { return Circle(p, c, r); }, Vertical(Mix(Hex(colour), Hex(0xFFFFFF), 0.25f),
                                                            Mix(Hex(colour), Hex(0x000000), 0.25f), c.y - r, c.y + r));
    // The highlight sits up and to the left, and its place and size scale with r, so balls of
    // different sizes look lit from the same side.
    pic.Fill([&](P p) { return Circle(p, c + P{-r * 0.35f, -r * 0.4f}, r * 0.28f); }, Color{1, 1, 1, 0.6f}, 2);
}

SpriteRef IconObjects() {
    Picture pic("IconObjects", 128, 128);
    // The juggling arc, dotted, then three balls on it.
    for (int i = 0; i <= 8; ++i) {
        // From 200 to 340 degrees in steps of 17.5. With y down, 270 is the top, so the dots climb
        // from the left to (64, 34) and come down on the right.
        float a = (200 + i * 17.5f) * kPi / 180.f;
        P d{64 + std::cos(a) * 46, 80 + std::sin(a) * 46};
        pic.Fill([&](P p) { return Circle(p, d, 3.5f); }, Color{1, 1, 1, 0.8f});
    }
    // Drawn after the dots, so that the balls hide the ones beneath them.
    Ball(pic, {26, 84}, 19, 0xF0483E);
    Ball(pic, {64, 36}, 21, 0xFFC93C);
    Ball(pic, {102, 84}, 19, 0x3E8EF0);
    return pic.Finish();
}

// The outline is one unit tall and centred on zero, so s is the bolt's height in pixels: 118 about
// y = 64 spans 5 to 123.
std::vector<P> Bolt(P c, float s) {
    std::vector<P> v = {{0.15f, -0.5f}, {-0.32f, 0.08f}, {-0.02f, 0.08f},
                        {-0.15f, 0.5f}, {0.32f, -0.1f},  {0.02f, -0.1f}};
    for (P& p : v) p = c + p * s;
    return v;
}

SpriteRef IconSpeed() {
    Picture pic("IconSpeed", 128, 128);
    std::vector<P> bolt = Bolt({66, 64}, 118);
    pic.Fill([&](P p) { return Polygon(p - P{0, 4}, bolt); }, Color{0, 0, 0, 0.25f}, 4);
    // Taking 4 off the distance grows the shape by 4 pixels all round, with rounded corners.
    // Painted under the plain bolt, that leaves an outline; other icons use the same trick.
    pic.Fill([&](P p) { return Polygon(p, bolt) - 4; }, Hex(0xE58A00));
    pic.Fill([&](P p) { return Polygon(p, bolt); }, Vertical(Hex(0xFFF06A), Hex(0xFFB800), 8, 120));
    // Speed streaks behind the bolt.
    pic.Fill([&](P p) { return Segment(p, {10, 46}, {32, 46}, 4); }, Color{1, 1, 1, 0.85f});
    pic.Fill([&](P p) { return Segment(p, {6, 66}, {26, 66}, 4); }, Color{1, 1, 1, 0.85f});
    pic.Fill([&](P p) { return Segment(p, {12, 86}, {30, 86}, 4); }, Color{1, 1, 1, 0.85f});
    return pic.Finish();
}

// A bust of a head and a rounded body, sized by s. The minimum of two distances joins shapes, and
// the maximum keeps only what they share.
void Person(Picture& pic, P c, float s, unsigned colour) {
    auto sdf = [&](P p) {
        float head = Circle(p, c + P{0, -0.55f * s}, 0.3f * s);
        float body = RoundBox(p, c + P{0, 0.38f * s}, 0.48f * s, 0.42f * s, 0.4f * s);
        // Cuts the body off flat. The box reaches 0.8 s below c and the cut is at 0.62 s, so its
        // rounded lower corners are gone.
        body = std::max(body, p.y - (c.y + 0.62f * s));
        return std::min(head, body);
    };
    // The white surround is 3.5 pixels wide whatever s is. It keeps a figure apart from another
    // one standing behind it.
    pic.Fill([&](P p) { return sdf(p) - 3.5f; }, Color{1, 1, 1, 1});
    pic.Fill(sdf, Vertical(Mix(Hex(colour), Hex(0xFFFFFF), 0.2f), Mix(Hex(colour), Hex(0x000000), 0.2f), c.y - 0.8f * s,
                           c.y + 0.8f * s));
}

SpriteRef IconFans() {
    Picture pic("IconFans", 128, 128);
    Person(pic, {34, 60}, 34, 0x9B6BF2);
    Person(pic, {94, 60}, 34, 0x2DB8A8);
    // The front figure goes last and is larger, so it overlaps the two behind it.
    Person(pic, {64, 70}, 42, 0xF2607B);
    return pic.Finish();
}

// The rim of 5 and the ring 13 inside the edge are fixed in pixels, while the sign and the glint
// scale with r.
void CoinFace(Picture& pic, P c, float r) {
    pic.Fill([&](P p) { return Circle(p, c + P{0, 4}, r); }, Color{0, 0, 0, 0.25f}, 4);
    pic.Fill([&](P p) { return Circle(p, c, r); }, Hex(0xD98A00));
    pic.Fill([&](P p) { return Circle(p, c, r - 5); }, Vertical(Hex(0xFFE36B), Hex(0xFFB31A), c.y - r, c.y + r));
    pic.Stroke([&](P p) { return Circle(p, c, r - 13); }, Hex(0xE09A10, 0.8f), 3);
    // The dollar sign: an S of two arcs and a bar through it.
    const float a = r * 0.24f;
    std::vector<P> s;
    for (int i = 0; i <= 12; ++i) {
        // Runs from -30 to -270 degrees, anticlockwise on screen. At -270 the offset is straight
        // down by a, which cancels the arc centre's -a: the arc ends at c.
        float t = (-30 - i * 20) * kPi / 180.f;  // upper arc: from upper right over the top to the middle
        s.push_back({c.x + std::cos(t) * a, c.y - a + std::sin(t) * a});
    }
    for (int i = 0; i <= 12; ++i) {
        // Runs from -90 to 150 degrees, clockwise. It starts at c, where the upper arc ended, so
        // both arcs form one continuous stroke.
        float t = (-90 + i * 20) * kPi / 180.f;  // lower arc: from the middle round the right to lower left
        s.push_back({c.x + std::cos(t) * a, c.y + a + std::sin(t) * a});
    }
    // The S reaches 2a above and below c, and the bar 2.45a, so the bar shows at both ends. For r
    // = 56, a is about 13.4 and the bar sticks out by some 6 pixels, less the stroke's own
    // thickness.
    auto dollar = [&](P p) {
        return std::min(Polyline(p, s, r * 0.075f), Segment(p, c + P{0, -a * 2.45f}, c + P{0, a * 2.45f}, r * 0.06f));
    };
    pic.Fill([&](P p) { return dollar(p - P{0, 2}); }, Hex(0xC97800, 0.7f));
    pic.Fill(dollar, Hex(0xFFF7D6));
    pic.Fill([&](P p) { return Circle(p, c + P{-r * 0.45f, -r * 0.45f}, r * 0.14f); }, Color{1, 1, 1, 0.55f}, 3);
}

SpriteRef IconCoin() {
    Picture pic("IconCoin", 128, 128);
    CoinFace(pic, {64, 62}, 56);
    return pic.Finish();
}

// Bonus icons are round badges, so the offer never reads as an upgrade.
void Badge(Picture& pic, unsigned top, unsigned bottom) {
    pic.Fill([&](P p) { return Circle(p, {64, 68}, 58); }, Color{0, 0, 0, 0.3f}, 6);
    pic.Fill([&](P p) { return Circle(p, {64, 62}, 58); }, Color{1, 1, 1, 1});
    // A radius of 52 on the white disc of 58 leaves a white rim of 6 pixels.
    pic.Fill([&](P p) { return Circle(p, {64, 62}, 52); }, Vertical(Hex(top), Hex(bottom), 10, 114));
}

SpriteRef BonusMoney() {
    Picture pic("BonusMoney", 128, 128);
    Badge(pic, 0x6FE06F, 0x1F9D4A);
    CoinFace(pic, {64, 62}, 38);
    return pic.Finish();
}

SpriteRef BonusSpeed() {
    Picture pic("BonusSpeed", 128, 128);
    Badge(pic, 0x58B7FF, 0x1E5FD6);
    std::vector<P> bolt = Bolt({64, 62}, 82);
    pic.Fill([&](P p) { return Polygon(p - P{0, 3}, bolt); }, Color{0, 0, 0, 0.25f}, 3);
    pic.Fill([&](P p) { return Polygon(p, bolt); }, Vertical(Hex(0xFFF38A), Hex(0xFFC400), 20, 104));
    return pic.Finish();
}

SpriteRef BonusFans() {
    Picture pic("BonusFans", 128, 128);
    Badge(pic, 0xFF8DB3, 0xD63C78);
    Person(pic, {44, 62}, 22, 0xFFFFFF);
    Person(pic, {84, 62}, 22, 0xFFFFFF);
    Person(pic, {64, 70}, 27, 0xFFE070);
    return pic.Finish();
}

// World icons: a round window onto each world.
SpriteRef WorldIcon(int w) {
    // The scene drawn depends on the world's kind of street, the name on the world itself, so two
    // worlds with the same kind would get the same picture under different names.
    const StreetKind kind = WorldRowOf(w).street;
    Picture pic(WorldIconName(w), 128, 128);
    const P c{64, 62};
    auto inside = [&](P p) { return Circle(p, c, 52); };
    pic.Fill([&](P p) { return Circle(p, c + P{0, 5}, 58); }, Color{0, 0, 0, 0.3f}, 6);
    pic.Fill([&](P p) { return Circle(p, c, 58); }, Color{1, 1, 1, 1});
    // Keeps a shape within the round window by taking the larger of the two distances. The shape
    // and the window are copied into the result, since s is gone once clip returns.
    auto clip = [&](auto s) { return [s, inside](P p) { return std::max(s(p), inside(p)); }; };
    if (kind == StreetKind::Town) {
        // Old town: sky, hills, a house with a red roof.
        pic.Fill(inside, Vertical(Hex(0x8FD8FF), Hex(0xDFF5FF), 10, 90));
        // The hills are large circles centred below the window: this one has its top at y = 78,
        // and the clip removes the rest.
        pic.Fill(clip([](P p) { return Circle(p, {30, 140}, 62); }), Hex(0x6CC46A));
        pic.Fill(clip([](P p) { return Circle(p, {104, 150}, 66); }), Hex(0x4FAE55));
        // The house needs no clip: its lower corners are about 44 pixels from c, well within the
        // window's radius of 52.
        pic.Fill([](P p) { return RoundBox(p, {64, 78}, 26, 20, 3); }, Hex(0xF3D9B1));
        pic.Fill([](P p) { return Polygon(p, {{30, 62}, {64, 34}, {98, 62}}) - 3; }, Hex(0xD9473E));
        pic.Fill([](P p) { return RoundBox(p, {64, 86}, 7, 12, 3); }, Hex(0x8A5A3C));
        pic.Fill([](P p) { return RoundBox(p, {47, 74}, 6, 6, 1.5f); }, Hex(0x5AA9E6));
        pic.Fill([](P p) { return RoundBox(p, {81, 74}, 6, 6, 1.5f); }, Hex(0x5AA9E6));
        pic.Fill([](P p) { return Circle(p, {96, 32}, 9); }, Hex(0xFFE066));
    } else if (kind == StreetKind::Harbour) {
        // Harbour: sea, a sail boat, a gull.
        pic.Fill(inside, Vertical(Hex(0xFFC98B), Hex(0xFFE9C7), 10, 80));
        pic.Fill([](P p) { return Circle(p, {40, 60}, 12); }, Hex(0xFF8E5A));
        // A half-plane: the distance turns negative below y = 72, and the clip gives the sea its
        // round edge.
        pic.Fill(clip([](P p) { return 72 - p.y; }), Vertical(Hex(0x2E8BD8), Hex(0x1B5FA8), 72, 114));
        for (int i = 0; i < 3; ++i) {
            float y = 84 + i * 12.f;
            // A band 3 pixels thick round a sine wave 2 pixels high, repeating about every 25
            // pixels. This is a vertical offset and not a true distance; its slope is at most
            // about 1.12, within the kSlope that tile skipping relies on.
            pic.Fill(clip([y](P p) { return std::fabs(p.y - y - 2 * std::sin(p.x * 0.25f)) - 1.5f; }),
                     Color{1, 1, 1, 0.5f});
        }
        pic.Fill([](P p) { return Polygon(p, {{46, 74}, {94, 74}, {86, 86}, {54, 86}}); }, Hex(0x8A4B2A));
        pic.Fill([](P p) { return Segment(p, {70, 30}, {70, 74}, 2); }, Hex(0x6B3A20));
        pic.Fill([](P p) { return Polygon(p, {{73, 30}, {96, 70}, {73, 70}}); }, Hex(0xFFFFFF));
        pic.Fill([](P p) { return Polygon(p, {{67, 38}, {67, 70}, {48, 70}}); }, Hex(0xF2F2F2));
        pic.Fill(
            [](P p) {
                return Polyline(p, {{18, 36}, {24, 32}, {28, 37}, {32, 32}, {38, 36}}, 1.6f);
            },
            Hex(0x5B5B5B));
    } else {
        // Neon boulevard: night, a skyline with lit windows and a neon star.
        pic.Fill(inside, Vertical(Hex(0x2A1458), Hex(0x5B2A86), 10, 110));
        const float tops[] = {70, 52, 64, 40, 58, 72};
        for (int i = 0; i < 6; ++i) {
            // Towers are 16 wide at a step of 17, which leaves a one-pixel gap of sky. Each runs
            // from its top down to y = 130, past the window's edge, and is clipped.
            float x0 = 14 + i * 17.f, top = tops[i];
            pic.Fill(clip([=](P p) {
                         return RoundBox(p, {x0 + 8, (top + 130) * 0.5f}, 8, (130 - top) * 0.5f, 1);
                     }),
                     Hex(0x170A33));
            // One column of windows to a tower, 10 pixels apart. The remainder picks the colour:
            // in the first tower, where x0 is 14, the window at 76 gives 9 and is cyan, the next
            // at 86 gives 10 and is yellow.
            for (float wy = top + 6; wy < 110; wy += 10)
                pic.Fill(clip([=](P p) {
                             return RoundBox(p, {x0 + 8, wy}, 2.5f, 2, 0.5f);
                         }),
                         (int(wy + x0) / 10) % 3 ? Hex(0xFFD36B, 0.9f) : Hex(0x46E8FF, 0.9f));
        }
        std::vector<P> star = StarPoints({92, 34}, 15, 6.5f, 5);
        // The star grown by 5 with a soft edge is the glow. Only the outline is drawn over it, so
        // the tube looks hollow.
        pic.Fill([&](P p) { return Polygon(p, star) - 5; }, Hex(0xFF4FD8, 0.35f), 6);
        pic.Stroke([&](P p) { return Polygon(p, star); }, Hex(0xFF7BE5), 3);
    }
    pic.Stroke([&](P p) { return Circle(p, c, 52); }, Color{0, 0, 0, 0.12f}, 2);
    return pic.Finish();
}

SpriteRef IconLock() {
    Picture pic("IconLock", 128, 128);
    pic.Fill([](P p) { return RoundBox(p, {64, 84}, 40, 32, 10) - 0; }, Color{0, 0, 0, 0.25f}, 6);
    // A ring 14 pixels thick, kept only down to y = 50. Below that the distance is held at 1 or
    // more, which is past the half-pixel edge, so nothing of it is painted there.
    auto shackle = [](P p) {
        float ring = std::fabs(Circle(p, {64, 50}, 24)) - 7;
        return p.y > 50 ? std::max(ring, 1.f) : ring;
    };
    pic.Fill(
        [&](P p) { return std::min(shackle(p), std::max(std::fabs(p.x - 64) - 31, std::max(50 - p.y, p.y - 66))); },
        Hex(0x9AA3B2));
    pic.Fill([](P p) { return RoundBox(p, {64, 80}, 40, 32, 10); }, Vertical(Hex(0xFFD15C), Hex(0xE59A12), 48, 112));
    pic.Fill([](P p) { return std::min(Circle(p, {64, 76}, 8), RoundBox(p, {64, 88}, 3.5f, 10, 2)); }, Hex(0x8A5A00));
    return pic.Finish();
}

// A buy button's state in a shape, for eyes that do not tell green from gray: a check mark while
// the money covers the price, an hourglass (save up) while it does not.
void MarkBadge(Picture& pic, unsigned top, unsigned bottom) {
    pic.Fill([](P p) { return Circle(p, {64, 68}, 56); }, Color{0, 0, 0, 0.3f}, 6);
    pic.Fill([](P p) { return Circle(p, {64, 62}, 56); }, Color{1, 1, 1, 1});
    // Leaves a white rim of 9 pixels, wider than the 6 of a bonus badge.
    pic.Fill([](P p) { return Circle(p, {64, 62}, 47); }, Vertical(Hex(top), Hex(bottom), 14, 110));
}

SpriteRef MarkAffordable() {
    Picture pic("MarkAffordable", 128, 128);
    MarkBadge(pic, 0x5FDC62, 0x1E8E3E);
    // The last argument is half the thickness: the mark's strokes are 18 pixels wide with round
    // ends.
    pic.Fill([](P p) { return Polyline(p, {{38, 64}, {56, 82}, {90, 44}}, 9); }, Color{1, 1, 1, 1});
    return pic.Finish();
}

SpriteRef MarkTooDear() {
    Picture pic("MarkTooDear", 128, 128);
    MarkBadge(pic, 0x8D94A6, 0x4F5565);
    // Two glass bulbs meeting at the waist, between two plates.
    const std::vector<P> glass = {{41, 36}, {87, 36}, {69, 62}, {87, 88}, {41, 88}, {59, 62}};
    pic.Fill([&](P p) { return Polygon(p, glass); }, Color{1, 1, 1, 1});
    pic.Fill(
        [](P p) {
            return std::min(RoundBox(p, {64, 31}, 27, 6, 3), RoundBox(p, {64, 93}, 27, 6, 3));
        },
        Color{1, 1, 1, 1});
    // The sand: most of it still above.
    pic.Fill([](P p) { return Polygon(p, {{50, 45}, {78, 45}, {64, 62}}); }, Hex(0xFFC933));
    pic.Fill([](P p) { return Polygon(p, {{64, 72}, {79, 85}, {49, 85}}); }, Hex(0xFFC933));
    return pic.Finish();
}

// The ad-claim button's two pictures: a pill with a play badge on the left; the label sits right.
SpriteRef AdButton(const char* name, bool active) {
    // The badge takes x from 34 to 118, leaving the space to its right for the label. No borders
    // are given to Finish, unlike for the other buttons, so the sprite marks no part as fixed when
    // stretched.
    Picture pic(name, 440, 150);
    const float r = 58;
    unsigned lip = active ? 0xB34A00 : 0x7D828C, top = active ? 0xFFB340 : 0xC9CDD4,
             bottom = active ? 0xFF7A00 : 0xA3A8B1;
    pic.Fill([&](P p) { return RoundBox(p, {220, 82}, 212, 62, r); }, Color{0, 0, 0, 0.25f}, 6);
    pic.Fill([&](P p) { return RoundBox(p, {220, 80}, 212, 62, r); }, Hex(lip));
    pic.Fill([&](P p) { return RoundBox(p, {220, 72}, 212, 60, r); }, Vertical(Hex(top), Hex(bottom), 12, 132));
    pic.Fill([&](P p) { return RoundBox(p, {220, 38}, 190, 14, 14); }, Color{1, 1, 1, 0.22f}, 2);
    P c{76, 72};
    pic.Fill([&](P p) { return Circle(p, c, 42); }, active ? Color{1, 1, 1, 1} : Hex(0xE4E6EA));
    // The tip lies 23 pixels right of c and the back edge 13 left, which puts the triangle's
    // centre of mass within a pixel of the badge's centre.
    std::vector<P> tri = {{c.x - 13, c.y - 22}, {c.x + 23, c.y}, {c.x - 13, c.y + 22}};
    pic.Fill([&](P p) { return Polygon(p, tri) - 3; }, active ? Hex(0xFF7A00) : Hex(0x9CA1AA));
    return pic.Finish();
}

SpriteRef IconAd() {
    Picture pic("IconAd", 128, 128);
    pic.Fill([](P p) { return RoundBox(p, {64, 66}, 54, 42, 14); }, Color{0, 0, 0, 0.25f}, 5);
    pic.Fill([](P p) { return RoundBox(p, {64, 62}, 54, 42, 14); }, Vertical(Hex(0xFF9F2E), Hex(0xF2542D), 20, 104));
    std::vector<P> tri = {{50, 40}, {88, 62}, {50, 84}};
    pic.Fill([&](P p) { return Polygon(p, tri) - 3; }, Color{1, 1, 1, 1});
    return pic.Finish();
}

SpriteRef TapMark() {
    Picture pic("TapMark", 128, 128);
    // A faint halo under the crisp ring: full within 2 pixels of the circle of radius 46 and faded
    // out 10 pixels from it.
    pic.Fill([](P p) { return std::fabs(Circle(p, {64, 64}, 46)) - 6; }, Color{1, 1, 1, 0.35f}, 8);
    pic.Stroke([](P p) { return Circle(p, {64, 64}, 46); }, Color{1, 1, 1, 0.95f}, 7);
    pic.Fill([](P p) { return Circle(p, {64, 64}, 16); }, Color{1, 1, 1, 0.7f}, 3);
    return pic.Finish();
}

SpriteRef IconStar() {
    Picture pic("IconStar", 128, 128);
    std::vector<P> star = StarPoints({64, 66}, 58, 27, 5);
    pic.Fill([&](P p) { return Polygon(p - P{0, 4}, star); }, Color{0, 0, 0, 0.25f}, 5);
    pic.Fill([&](P p) { return Polygon(p, star) - 3; }, Hex(0xE08A00));
    // Adding to the distance shrinks the shape. With the layer below grown by 3 and this one
    // shrunk by 2, the edges of the star get an outline about 5 pixels wide.
    pic.Fill([&](P p) { return Polygon(p, star) + 2; }, Vertical(Hex(0xFFF07A), Hex(0xFFB400), 10, 120));
    return pic.Finish();
}

SpriteRef IconGear() {
    Picture pic("IconGear", 128, 128);
    std::array<Turn, 8> teeth;
    // Turning a sample back by i * 45 degrees brings the tooth at that angle to the top, so one
    // upright box serves all eight teeth. The turns are worked out here, before any pixel is
    // sampled.
    for (int i = 0; i < 8; ++i) teeth[i] = TurnBy(-i * 45.f);
    auto gear = [&teeth](P p) {
        float d = Circle(p, {64, 64}, 38);
        for (const Turn& t : teeth) {
            P q = Rotate(p, {64, 64}, t);
            // The box spans y from 4 to 32 and the disc begins at 26, so each tooth is sunk 6
            // pixels into the disc and no gap shows.
            d = std::min(d, RoundBox(q, {64, 18}, 11, 14, 4));
        }
        // The negated circle is negative outside the hole, so the maximum cuts a hole of radius 17
        // out of the gear.
        return std::max(d, -Circle(p, {64, 64}, 17));
    };
    pic.Fill([&](P p) { return gear(p - P{0, 4}); }, Color{0, 0, 0, 0.25f}, 5);
    pic.Fill(gear, Vertical(Hex(0xF4F6FA), Hex(0xC7CDD8), 10, 118));
    pic.Stroke(gear, Hex(0x6E7686), 3);
    return pic.Finish();
}

SpriteRef IconClose() {
    Picture pic("IconClose", 128, 128);
    pic.Fill([](P p) { return Circle(p, {64, 68}, 56); }, Color{0, 0, 0, 0.3f}, 6);
    pic.Fill([](P p) { return Circle(p, {64, 62}, 56); }, Color{1, 1, 1, 1});
    pic.Fill([](P p) { return Circle(p, {64, 62}, 49); }, Vertical(Hex(0xFF6B6B), Hex(0xD8323C), 14, 110));
    auto cross = [](P p) { return std::min(Segment(p, {44, 42}, {84, 82}, 8), Segment(p, {84, 42}, {44, 82}, 8)); };
    pic.Fill(cross, Color{1, 1, 1, 1});
    return pic.Finish();
}

SpriteRef IconMusic() {
    Picture pic("IconMusic", 128, 128);
    auto note = [](P p) {
        float heads = std::min(Circle(p, {40, 94}, 15), Circle(p, {92, 84}, 15));
        // The stems end at the height of the heads' centres and meet their right-hand sides; the
        // slanted beam joins the tops.
        float stems = std::min(RoundBox(p, {52, 60}, 4, 34, 2), RoundBox(p, {104, 50}, 4, 34, 2));
        float beam = Polygon(p, {{48, 26}, {108, 16}, {108, 32}, {48, 42}});
        return std::min(heads, std::min(stems, beam));
    };
    pic.Fill(note, Hex(0x5B6BD8));
    return pic.Finish();
}

// A loudspeaker with two waves: the effects switch.
SpriteRef IconSound() {
    Picture pic("IconSound", 128, 128);
    auto speaker = [](P p) {
        float body = RoundBox(p, {30, 64}, 12, 18, 3);
        float cone = Polygon(p, {{38, 48}, {66, 24}, {66, 104}, {38, 80}});
        // Two rings 8 pixels thick about one point near the cone's mouth.
        float waves = std::min(std::fabs(Circle(p, {62, 64}, 22)) - 4, std::fabs(Circle(p, {62, 64}, 42)) - 4);
        // Keeps only what lies right of x = 76, which turns the rings into arcs that seem to leave
        // the speaker.
        waves = std::max(waves, 76 - p.x);
        return std::min(std::min(body, cone), waves);
    };
    pic.Fill(speaker, Hex(0x5B6BD8));
    return pic.Finish();
}

SpriteRef IconVibro() {
    Picture pic("IconVibro", 128, 128);
    pic.Fill([](P p) { return RoundBox(p, {64, 64}, 24, 42, 8); }, Hex(0x5B6BD8));
    pic.Fill([](P p) { return RoundBox(p, {64, 60}, 17, 30, 3); }, Hex(0xDDE3FF));
    for (int side = -1; side <= 1; side += 2) {
        // The side's sign also multiplies the zigzag's offsets, so the two lines mirror each other
        // and both bulge away from the phone.
        float x = 64 + side * 38.f;
        pic.Fill(
            [=](P p) {
                return Polyline(p, {{x, 40}, {x + side * 7.f, 52}, {x, 64}, {x + side * 7.f, 76}, {x, 88}}, 3);
            },
            Hex(0x5B6BD8));
    }
    return pic.Finish();
}

// The flying bonus: a gift box with a bow.
SpriteRef FlyBonus() {
    Picture pic("FlyBonus", 128, 128);
    pic.Fill([](P p) { return RoundBox(p, {64, 84}, 44, 34, 8); }, Color{0, 0, 0, 0.3f}, 6);
    pic.Fill([](P p) { return RoundBox(p, {64, 82}, 40, 32, 6); }, Vertical(Hex(0xFF5C7A), Hex(0xD92B55), 50, 114));
    pic.Fill([](P p) { return RoundBox(p, {64, 52}, 46, 12, 5); }, Vertical(Hex(0xFF7A93), Hex(0xE8385F), 40, 64));
    pic.Fill([](P p) { return RoundBox(p, {64, 78}, 8, 38, 1); }, Hex(0xFFD24A));
    const Turn left = TurnBy(25), right = TurnBy(-25);
    auto bow = [left, right](P p) {
        // The absolute distance less 5 makes a ring 10 pixels thick: one loop of the bow.
        float l = std::fabs(Circle(Rotate(p, {48, 32}, left), {48, 32}, 13)) - 5;
        float r = std::fabs(Circle(Rotate(p, {80, 32}, right), {80, 32}, 13)) - 5;
        return std::min(std::min(l, r), Circle(p, {64, 40}, 8));
    };
    pic.Fill(bow, Hex(0xFFD24A));
    pic.Fill([](P p) { return RoundBox(p, {38, 78}, 5, 20, 3); }, Color{1, 1, 1, 0.25f});
    return pic.Finish();
}

// Sun rays behind a reward amount.
SpriteRef Rays() {
    Picture pic("Rays", 256, 256);
    const P c{128, 128};
    pic.Fill(
        [&](P p) {
            P d = p - c;
            float a = std::atan2(d.y, d.x);
            // The angle to the nearest ray's axis, from -15 to 15 degrees. Rays repeat every 30
            // degrees, which makes twelve. Adding a full circle keeps fmod's argument positive, as
            // atan2 can return down to minus pi.
            float sector = std::fmod(a + kPi * 2 + kPi / 12, kPi / 6) - kPi / 12;
            // Angle times radius is the distance across the ray. The half width is 10 plus 0.09 of
            // the radius: 19 at radius 100, where the rays' axes are about 52 apart. Nearer than
            // about 58 from the centre neighbouring rays run together.
            float wedge = std::fabs(sector) * Len(d) - 10 - Len(d) * 0.09f;
            return std::max(wedge, Len(d) - 124);
        },
        [&](P p) {
            // Fades evenly from the centre to nothing at radius 124, where the rays are cut, so
            // their ends show no edge.
            return Color{1, 0.95f, 0.7f, 0.55f * std::clamp(1 - Len(p - c) / 124, 0.f, 1.f)};
        });
    // An edge as wide as the radius: full to radius 30 and gone at 90, which covers the part where
    // the rays merge.
    pic.Fill([&](P p) { return Circle(p, c, 60); }, Color{1, 0.97f, 0.8f, 0.6f}, 60);
    return pic.Finish();
}

// One row of the table. The function paints a fresh picture at each call. The name is given again
// to the picture, and the two must match: SpriteNames hands out this one while the sprite carries
// the other.
struct Entry {
    std::string name;
    std::function<SpriteRef()> make;
};

const std::vector<Entry>& Entries() {
    // Built once, on first use, and not changed afterwards. LazySprites relies on that: it keeps
    // only an index into this table.
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> e = {
            {"Panel", [] { return Panel("Panel", 40); }},
            {"PanelSmall", [] { return Panel("PanelSmall", 24); }},
            {"ButtonGreen", [] { return ButtonPicture("ButtonGreen", 0x1E7A35, 0x6EE36A, 0x2DAA4A, 0xC9FFC0); }},
            {"ButtonGray", [] { return ButtonPicture("ButtonGray", 0x5C6270, 0xBCC1CA, 0x8D94A1, 0xE6E8EC); }},
            {"ButtonBlue", [] { return ButtonPicture("ButtonBlue", 0x1D4FA8, 0x62B6FF, 0x2E78E6, 0xCDE8FF); }},
            {"ButtonOrange", [] { return ButtonPicture("ButtonOrange", 0xB34A00, 0xFFC04D, 0xFF8A00, 0xFFE7B8); }},
            {"ButtonPurple", [] { return ButtonPicture("ButtonPurple", 0x5A2A9C, 0xB98CFF, 0x7C4BE0, 0xE9DDFF); }},
            {"Bar", [] { return Bar(); }},
            {"LocationActive", [] { return Location("LocationActive", 0xFFF6D8, 0xFFB800, 8); }},
            {"LocationInactive", [] { return Location("LocationInactive", 0xFFFFFF, 0xC9D3E6, 4); }},
            {"SwitchOn", [] { return Switch("SwitchOn", true); }},
            {"SwitchOff", [] { return Switch("SwitchOff", false); }},
            {"IconObjects", [] { return IconObjects(); }},
            {"IconSpeed", [] { return IconSpeed(); }},
            {"IconFans", [] { return IconFans(); }},
            {"IconCoin", [] { return IconCoin(); }},
            {"BonusMoney", [] { return BonusMoney(); }},
            {"BonusSpeed", [] { return BonusSpeed(); }},
            {"BonusFans", [] { return BonusFans(); }},
        };
        // One icon for each world row. The index is captured by value because the function runs
        // after the loop variable is gone.
        for (int w = 0; w < static_cast<int>(WorldRows().size()); ++w)
            e.push_back({WorldIconName(w), [w] { return WorldIcon(w); }});
        e.insert(e.end(), {
                              {"IconLock", [] { return IconLock(); }},
                              {"AdActive", [] { return AdButton("AdActive", true); }},
                              {"AdInactive", [] { return AdButton("AdInactive", false); }},
                              {"IconAd", [] { return IconAd(); }},
                              {"TapMark", [] { return TapMark(); }},
                              {"IconStar", [] { return IconStar(); }},
                              {"IconGear", [] { return IconGear(); }},
                              {"IconClose", [] { return IconClose(); }},
                              {"IconMusic", [] { return IconMusic(); }},
                              {"IconVibro", [] { return IconVibro(); }},
                              {"IconSound", [] { return IconSound(); }},
                              {"FlyBonus", [] { return FlyBonus(); }},
                              {"Rays", [] { return Rays(); }},
                              {"MarkAffordable", [] { return MarkAffordable(); }},
                              {"MarkTooDear", [] { return MarkTooDear(); }},
                          });
        return e;
    }();
    return entries;
}

}  // namespace

// Taken from the table alone, so asking for the names makes no picture.
const std::vector<std::string>& SpriteNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Entry& e : Entries()) n.push_back(e.name);
        return n;
    }();
    return names;
}

namespace {
// Makes the whole table in order. The flag reaches the pictures through Picture's constructor, and
// so applies only to those made on this thread during the loop.
std::vector<SpriteRef> MakeSprites(bool paint) {
    t_paint = paint;
    std::vector<SpriteRef> all;
    for (const Entry& e : Entries()) all.push_back(e.make());
    // Back to painting, which lazy sprites and AppIcon depend on when they make a picture later on
    // this thread.
    t_paint = true;
    return all;
}

// Names and sizes now, the pixels when first drawn.
const std::vector<SpriteRef>& LazySprites() {
    static const std::vector<SpriteRef> lazy = [] {
        std::vector<SpriteRef> all;
        const std::vector<SpriteRef> bare = MakeSprites(false);
        for (size_t i = 0; i < bare.size(); ++i) {
            // A copy held as a plain Sprite, so that its paint function can be set before it is
            // passed on as a SpriteRef.
            auto s = std::make_shared<Sprite>(*bare[i]);
            // Makes the picture again, this time with pixels, and takes just those. The size
            // matches the unpainted one because both come from the same entry.
            s->paint = [i] { return Entries()[i].make()->rgba; };
            all.push_back(std::move(s));
        }
        return all;
    }();
    return lazy;
}
}  // namespace

// Paints the full table without skipping tiles, for comparison with the normal way. It registers
// nothing, and it turns skipping on again before returning.
std::vector<SpriteRef> PaintEveryPixel() {
    t_skipTiles = false;
    std::vector<SpriteRef> all = MakeSprites(true);
    t_skipTiles = true;
    return all;
}

// Paints at most one picture a call and tells whether it did, so a caller can spread the work and
// stop at the first false. Names the app has no sprite for are passed over.
bool PaintNextPicture(const App& app) {
    for (const std::string& name : SpriteNames()) {
        SpriteRef s = app.FindSprite(name);
        if (s && s->paint) {
            s->Pixels();
            return true;
        }
    }
    return false;
}

void RegisterSprites(App& app) {
    // The pictures are the same for every app: made once per process, shared after that. A headless
    // app draws nothing, so its pictures have names and sizes but no pixels.
    if (app.options().headless) {
        // Headless is tested first, so it wins over lazyPictures. Each of the three sets is a
        // static of its own, made only when an app first needs that kind.
        static const std::vector<SpriteRef> unpainted = MakeSprites(false);
        for (const SpriteRef& s : unpainted) app.RegisterSprite(s);
    } else if (app.options().lazyPictures) {
        for (const SpriteRef& s : LazySprites()) app.RegisterSprite(s);
    } else {
        static const std::vector<SpriteRef> painted = MakeSprites(true);
        for (const SpriteRef& s : painted) app.RegisterSprite(s);
    }
}

// The game's own icon: a top hat, a coin thrown into it and two juggled balls on the street show's
// purple, drawn at any size from one 128-unit layout.
SpriteRef AppIcon(int size) {
    Picture pic("AppIcon", size, size);
    // Positions and sizes are multiplied by k, so distances stay in real pixels and edges stay one
    // pixel wide at any size. At 256, k is 2 and a ball's radius is 18.
    const float k = size / 128.f;
    auto at = [k](P c) { return c * k; };
    // Half sizes of 64 units fill the picture to its borders; only the rounded corners stay
    // transparent.
    pic.Fill(
        [&](P p) {
            return RoundBox(p, at({64, 64}), 64 * k, 64 * k, 28 * k);
        },
        Vertical(Hex(0x8C5BF0), Hex(0x4A2290), 0, size));
    // The brim goes first, then the crown over it, then the red band across the crown just above
    // the brim.
    pic.Fill([&](P p) { return RoundBox(p, at({60, 86}), 40 * k, 7 * k, 6 * k); }, Hex(0x1D1F33));
    pic.Fill([&](P p) { return RoundBox(p, at({60, 56}), 25 * k, 28 * k, 5 * k); }, Hex(0x2B2E4A));
    pic.Fill([&](P p) { return RoundBox(p, at({60, 74}), 25 * k, 6 * k, 1 * k); }, Hex(0xD9473E));
    pic.Fill([&](P p) { return Circle(p, at({26, 30}), 9 * k); }, Hex(0xFFD23F));
    pic.Fill([&](P p) { return Circle(p, at({100, 22}), 9 * k); }, Hex(0x4CC9F0));
    CoinFace(pic, at({98, 100}), 22 * k);
    return pic.Finish();
}
