#include "Targets/view/View.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "Host/HouseAdService.h"
#include "Engine/Camera.h"
#include "Engine/MeshRenderer.h"
#include "Engine/ParticleSystem.h"
#include "Engine/Strings.h"
#include "Engine/UI.h"

namespace {

using render::Align;
using render::FontStyle;
using render::Renderer;
using render::TextStyle;
using render::VAlign;

// A small diamond: particles read as sparkles from any side, for eight triangles each.
Mesh MakeSpark() {
    Mesh m;
    m.name = "spark";
    const Vec3 tips[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int faces[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& f : faces) {
        // Each face gets three vertices of its own with the face's normal, 24 in all, so the edges
        // stay sharp. The index order makes the cross product point outwards.
        Vec3 n = Vec3::Cross(tips[f[1]] - tips[f[0]], tips[f[2]] - tips[f[0]]).Normalized();
        for (int k = 0; k < 3; ++k) {
            m.indices.push_back(uint32_t(m.vertices.size()));
            // Halving the tips makes the diamond one unit across, so a particle's size used as
            // scale is its full width.
            m.vertices.push_back({tips[f[k]] * 0.5f, n, Color{1, 1, 1, 1}});
        }
    }
    return m;
}

// The sky as a screen-filling strip just inside the far plane, coloured by how high each row looks.
// Made every frame, so it lives in fixed storage on the stack rather than in a Mesh's vectors.
struct SkyStrip {
    static constexpr int kRows = 16;
    std::array<MeshVertex, 2 * (kRows + 1)> vertices;
    std::array<uint32_t, 6 * kRows> indices;

    SkyStrip(const Sky& sky, const render::Camera& cam, float aspect) {
        const Vec3 f = (cam.target - cam.eye).Normalized();
        const Vec3 r = Vec3::Cross(cam.up, f).Normalized();
        const Vec3 u = Vec3::Cross(f, r);
        const float d = cam.farZ * 0.9f;
        const float hh = d * std::tan(cam.fovY * 3.14159265f / 360.f) * 1.05f, hw = hh * aspect * 1.05f;
        uint32_t* index = indices.data();
        for (int i = 0; i <= kRows; ++i) {
            const float y = -hh + 2 * hh * float(i) / kRows;
            const Vec3 mid = cam.eye + f * d + u * y;
            const float elevation = std::asin(std::clamp((mid - cam.eye).Normalized().y, -1.f, 1.f)) * 57.29578f;
            const float t = std::clamp(elevation / std::max(sky.height, 1.f), 0.f, 1.f);
            const float s = t * t * (3 - 2 * t);
            const Color c{sky.horizon.r + (sky.top.r - sky.horizon.r) * s,
                          sky.horizon.g + (sky.top.g - sky.horizon.g) * s,
                          sky.horizon.b + (sky.top.b - sky.horizon.b) * s, 1};
            vertices[size_t(2 * i)] = {mid - r * hw, -f, c};
            vertices[size_t(2 * i + 1)] = {mid + r * hw, -f, c};
            if (i == 0) continue;
            const uint32_t b = uint32_t(2 * i) - 2;
            for (uint32_t k : {0u, 1u, 3u, 3u, 2u, 0u}) *index++ = b + k;
        }
    }
    render::MeshView View() const { return {"sky", vertices, indices}; }
};

render::Mat4 LocalMatrix(const GameObject& o) {
    return render::Mat4::TRS(o.localPosition(), o.localRotation(), o.localScale());
}

// The world and its particles, walked from the roots so that switched-off branches (pooled fans and
// coins among them) cost nothing.
struct WorldWalk {
    Renderer& renderer;
    const Mesh& spark;

    void Visit(const GameObject& o, const render::Mat4& parent) {
        // Returning here skips the children as well, so one switched-off node hides its whole
        // branch. A disabled component below skips only itself.
        if (!o.activeSelf()) return;
        render::Mat4 world = parent * LocalMatrix(o);
        for (const auto& c : o.components()) {
            if (!c->IsAlive() || !c->enabled()) continue;
            if (auto* mr = dynamic_cast<const MeshRenderer*>(c.get())) {
                if (mr->mesh) renderer.DrawMesh(*mr->mesh, world, mr->tint);
            } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
                // Particles live in world space already.
                for (const Particle& p : ps->particles())
                    renderer.DrawMesh(spark, p.position, Quat::Identity(), Vec3{p.size, p.size, p.size}, p.color,
                                      false);
            }
        }
        for (const GameObject* child : o.children()) Visit(*child, world);
    }
};

Align HorizontalOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft: return Align::Left;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return Align::Right;
        default: return Align::Center;
    }
}

VAlign VerticalOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperLeft:
        case TextAnchor::UpperCenter:
        case TextAnchor::UpperRight: return VAlign::Top;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return VAlign::Bottom;
        default: return VAlign::Middle;
    }
}

render::Rect ToRender(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

// The picture's rectangle kept to the sprite's proportions, centred in `r`.
render::Rect Fitted(render::Rect r, const Sprite& s) {
    // An empty sprite or rectangle comes back unchanged, which also keeps zero out of the
    // divisions below.
    if (s.width <= 0 || s.height <= 0 || r.w <= 0 || r.h <= 0) return r;
    float aspect = float(s.width) / float(s.height);
    // A square sprite in 200 x 100: 2 > 1, so the width drops to 100 and x moves by 50. In 100 x
    // 200 the height is cut the same way.
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    }
    float h = r.w / aspect;
    return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

void DrawUiItem(App& app, Renderer& renderer, const UiDrawItem& item) {
    render::Rect rect = ToRender(item.rect);
    if (item.kind == UiDrawItem::Kind::Text) {
        if (item.text.empty() || item.color.a <= 0) return;
        TextStyle style;
        style.size = item.fontSize;
        style.font = item.bold ? FontStyle::Bold : FontStyle::Regular;
        style.align = HorizontalOf(item.alignment);
        style.valign = VerticalOf(item.alignment);
        // Labels are laid out for their text; a longer number shrinks rather than spilling over.
        style.shrinkToFit = true;
        style.wrap = item.wrap;
        if (item.shadowColor.a > 0) {
            style.color = item.shadowColor;
            style.color.a *= item.color.a;
            render::Rect shadow = rect;
            shadow.x += item.shadowOffset.x;
            shadow.y += item.shadowOffset.y;
            renderer.DrawText(item.text, shadow, style);
        }
        style.color = item.color;
        renderer.DrawText(item.text, rect, style);
        return;
    }
    if (item.color.a <= 0) return;
    if (!item.sprite) {
        if (item.imageType == ImageType::Filled && item.fillAmount < 1) {
            render::SpriteStyle style;
            style.tint = item.color;
            style.fill = item.fillAmount;
            style.fillMethod = item.fillMethod == FillMethod::Horizontal ? render::FillMethod::Horizontal
                                                                         : render::FillMethod::Vertical;
            style.fillFromEnd = item.fillOrigin == 1;
            renderer.DrawSprite(nullptr, rect, style);
        } else {
            renderer.DrawRect(rect, item.color);
        }
        return;
    }
    // The renderer keeps what it has uploaded by the picture's address, so it is handed the shared
    // picture itself: a picture freed with an old app cannot be mistaken for a new one.
    SpriteRef sprite = app.FindSprite(item.sprite->name);
    if (sprite.get() != item.sprite) sprite = SpriteRef(SpriteRef(), item.sprite);
    render::SpriteStyle style;
    style.tint = item.color;
    style.borderScale = item.borderScale;
    style.sliced = item.imageType == ImageType::Sliced;
    if (item.imageType == ImageType::Filled) {
        style.fill = item.fillAmount;
        // The renderer cuts straight edges only; a radial fill empties from the top instead.
        style.fillMethod =
            item.fillMethod == FillMethod::Horizontal ? render::FillMethod::Horizontal : render::FillMethod::Vertical;
        style.fillFromEnd = item.fillMethod == FillMethod::Radial360 ? false : item.fillOrigin == 1;
    }
    if (item.preserveAspect) rect = Fitted(rect, *item.sprite);
    renderer.DrawSprite(sprite, rect, style);
}

// ---- the house ads ----

constexpr Color kInk = Color::Hex(0x1d2733);
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kAccent = Color::Hex(0xffc531);
constexpr Color kGreen = Color::Hex(0x3fbf5a);

TextStyle Style(float size, Color color, Align align = Align::Center, bool bold = false) {
    TextStyle s;
    s.size = size;
    s.color = color;
    s.align = align;
    s.font = bold ? FontStyle::Bold : FontStyle::Regular;
    s.shrinkToFit = true;
    return s;
}

// The styles at the player's text size: larger text grows the words, and each still shrinks to fit its box.
struct Styler {
    float scale = 1;
    TextStyle operator()(float size, Color color, Align align = Align::Center, bool bold = false) const {
        return Style(size * scale, color, align, bold);
    }
};

// Our own advert for the game: what a house banner shows when the network has nothing else.
void DrawBanner(const Strings& t, float textScale, Renderer& r, const render::Rect& b) {
    float u = b.h;
    const Styler style{textScale};
    r.DrawRect(b, Color::Hex(0x24313f));
    r.DrawRect({b.x, b.y + b.h - std::max(1.f, u * 0.04f), b.w, std::max(1.f, u * 0.04f)}, Color::Hex(0x3a4a5c));
    render::Rect icon{b.x + u * 0.16f, b.y + u * 0.14f, u * 0.72f, u * 0.72f};
    r.DrawRect(icon, kAccent, u * 0.16f);
    r.DrawText("B", icon, style(u * 0.5f, kInk, Align::Center, true));
    float textX = icon.x + icon.w + u * 0.22f;
    render::Rect cta{b.x + b.w - u * 2.3f, b.y + u * 0.2f, u * 2.1f, u * 0.6f};
    r.DrawRect(cta, kGreen, u * 0.3f);
    r.DrawText(t.Get("ad.play"), cta, style(u * 0.3f, kWhite, Align::Center, true));
    float textW = cta.x - textX - u * 0.2f;
    r.DrawText("Busker Stars", {textX, b.y + b.h * 0.5f, textW, b.h * 0.4f},
               style(u * 0.32f, kWhite, Align::Left, true));
    r.DrawText(t.Get("ad.bannerLine"), {textX, b.y + b.h * 0.12f, textW, b.h * 0.36f},
               style(u * 0.24f, Color::Hex(0xb9c6d3), Align::Left));
    render::Rect tag{b.x + b.w - u * 0.5f, b.y + b.h - u * 0.3f, u * 0.44f, u * 0.26f};
    r.DrawRect(tag, Color::Hex(0x3a4a5c), u * 0.06f);
    r.DrawText(t.Get("ad.tag"), tag, style(u * 0.18f, Color::Hex(0xd0dae4)));
}

// The rewarded video: a short spot for the game itself, a countdown to the reward and a close button
// that counts down too until the player may leave early.
void DrawVideo(App& app, Renderer& r, const HouseAdService& ads, const AdOverlayLayout& layout, float w, float h,
               double t) {
    const float u = std::min(w, h * 0.5625f) / 10.f;  // a tenth of a portrait width
    const Styler style{app.screen().textScale()};
    r.DrawRect({0, 0, w, h}, Color::Hex(0x0f1722));
    r.DrawRect({0, h * 0.3f, w, h * 0.48f}, Color::Hex(0x162333));

    // The spot: a juggler under a stage light, three balls going round.
    const float cx = w * 0.5f, floor = h * 0.36f;
    r.DrawRect({cx - u * 2.6f, floor - u * 0.25f, u * 5.2f, u * 0.5f}, Color::Hex(0x24384d), u * 0.25f);
    r.DrawRect({cx - u * 2.2f, floor, u * 4.4f, u * 8.4f}, Color{1, 0.95f, 0.75f, 0.06f}, u * 1.6f);
    r.DrawRect({cx - u * 0.55f, floor, u * 0.3f, u * 1.5f}, Color::Hex(0x2b2d42), u * 0.12f);
    r.DrawRect({cx + u * 0.25f, floor, u * 0.3f, u * 1.5f}, Color::Hex(0x2b2d42), u * 0.12f);
    r.DrawRect({cx - u * 0.8f, floor + u * 1.4f, u * 1.6f, u * 1.9f}, Color::Hex(0x8d5a97), u * 0.35f);
    r.DrawRect({cx - u * 0.5f, floor + u * 3.35f, u * 1.0f, u * 1.0f}, Color::Hex(0xf1c27d), u * 0.5f);
    r.DrawRect({cx - u * 0.75f, floor + u * 4.2f, u * 1.5f, u * 0.16f}, Color::Hex(0x4a4e69), u * 0.08f);
    r.DrawRect({cx - u * 0.45f, floor + u * 4.3f, u * 0.9f, u * 0.8f}, Color::Hex(0x4a4e69), u * 0.1f);
    r.DrawRect({cx - u * 0.45f, floor + u * 4.36f, u * 0.9f, u * 0.16f}, Color::Hex(0xd90429));
    const Color balls[3] = {Color::Hex(0xff6b5b), kAccent, Color::Hex(0x58c4ff)};
    for (int i = 0; i < 3; ++i) {
        const double a = t * 3.0 + i * 2.0944;
        const float bx = cx + float(std::cos(a)) * u * 1.7f, by = floor + u * 6.0f + float(std::sin(a)) * u * 0.7f;
        r.DrawRect({bx - u * 0.4f, by - u * 0.4f, u * 0.8f, u * 0.8f}, balls[i], u * 0.4f);
    }
    r.DrawText("Busker Stars", {0, h * 0.84f, w, u * 1.1f}, style(u * 0.9f, kWhite, Align::Center, true));
    r.DrawText(app.strings().Get("ad.slogan"), {0, h * 0.84f - u * 0.8f, w, u * 0.7f},
               style(u * 0.45f, Color::Hex(0xb9c6d3)));

    // The reward's countdown and the video's progress.
    const HouseAdSettings& settings = ads.settings();
    const double left = ads.SecondsLeft();
    const std::string line = app.strings().Format("ad.rewardIn", {std::to_string(int(std::ceil(left - 1e-6)))});
    r.DrawText(line, {0, h * 0.22f, w, u * 0.9f}, style(u * 0.55f, kAccent, Align::Center, true));
    const render::Rect bar{w * 0.12f, h * 0.2f, w * 0.76f, u * 0.22f};
    r.DrawRect(bar, Color::Hex(0x2a3a4d), bar.h * 0.5f);
    const float done = settings.videoSeconds > 0 ? float(std::clamp(1 - left / settings.videoSeconds, 0.0, 1.0)) : 1.f;
    if (done > 0) r.DrawRect({bar.x, bar.y, std::max(bar.w * done, bar.h), bar.h}, kAccent, bar.h * 0.5f);

    const render::Rect tag{u * 0.4f, h - u * 1.2f, u * 1.0f, u * 0.6f};
    r.DrawRect(tag, Color{1, 1, 1, 0.16f}, u * 0.15f);
    r.DrawText(app.strings().Get("ad.tag"), tag, style(u * 0.34f, Color{1, 1, 1, 0.8f}, Align::Center, true));

    const render::Rect& c = layout.videoClose;
    if (ads.CanClose()) {
        // A white cross on a red disc with a white rim, over a dark halo: plain on every frame of the spot.
        r.DrawRect({c.x - c.w * 0.08f, c.y - c.h * 0.08f, c.w * 1.16f, c.h * 1.16f}, Color{0, 0, 0, 0.55f},
                   c.h * 0.58f);
        SpriteRef cross = app.FindSprite("IconClose");
        if (cross) {
            render::SpriteStyle style;
            style.sliced = false;
            r.DrawSprite(cross, c, style);
        } else {
            r.DrawRect(c, Color::Hex(0xd8323c), c.h * 0.5f);
            r.DrawText("X", c, style(c.h * 0.5f, kWhite, Align::Center, true));
        }
    } else {
        // Seconds until the player may close it.
        const double watched = settings.videoSeconds - left;
        const int wait = std::max(1, int(std::ceil(settings.closeSeconds - watched - 1e-6)));
        r.DrawRect(c, Color{1, 1, 1, 0.14f}, c.h * 0.5f);
        r.DrawText(std::to_string(wait), c, style(c.h * 0.45f, Color{1, 1, 1, 0.7f}, Align::Center, true));
    }
}

// The mediation debugger: the service's state line by line on a panel that fits them.
void DrawDebugger(const Strings& t, Renderer& r, const HouseAdService& ads, const AdOverlayLayout& layout, float w,
                  float h) {
    const float u = std::min(w, h * 0.5625f) / 10.f;
    const std::vector<std::string> lines = ads.DebuggerLines();
    const float lineH = u * 0.62f, headH = u * 1.2f;
    const float top = layout.debuggerClose.y + layout.debuggerClose.h;
    const float panelH = std::min(headH + u * 0.6f + lineH * float(lines.size()), top - h * 0.05f);
    r.DrawRect({0, 0, w, h}, Color{0, 0, 0, 0.55f});
    const render::Rect panel{u * 0.4f, top - panelH, w - u * 0.8f, panelH};
    r.DrawRect(panel, Color::Hex(0xf4f6f8), u * 0.35f);
    const render::Rect head{panel.x, top - headH, panel.w, headH};
    r.DrawRect(head, Color::Hex(0x24313f), u * 0.35f);
    r.DrawRect({head.x, head.y, head.w, u * 0.4f}, Color::Hex(0x24313f));
    r.DrawText(t.Get("ad.debugger"), {head.x + u * 0.4f, head.y, head.w - u * 1.6f, head.h},
               Style(u * 0.48f, kWhite, Align::Left, true));
    const render::Rect& c = layout.debuggerClose;
    r.DrawText("X", c, Style(c.h * 0.55f, kWhite, Align::Center, true));
    float y = head.y - u * 0.3f;
    for (const std::string& text : lines) {
        y -= lineH;
        if (y < panel.y) break;
        r.DrawText(text, {panel.x + u * 0.4f, y, panel.w - u * 0.8f, lineH}, Style(u * 0.36f, kInk, Align::Left));
        r.DrawRect({panel.x + u * 0.4f, y - u * 0.04f, panel.w - u * 0.8f, 1}, Color::Hex(0xd5dce3));
    }
}

}  // namespace

std::optional<render::Camera> SceneCamera(App& app) {
    const Camera* camera = app.scene().FindObjectOfType<Camera>();
    if (!camera || !camera->enabled()) return std::nullopt;
    const GameObject& eye = camera->gameObject();
    Quat q = eye.rotation();
    render::Camera rc;
    rc.eye = eye.position();
    rc.target = rc.eye + q * Vec3{0, 0, 1};
    rc.up = q * Vec3{0, 1, 0};
    rc.fovY = camera->fieldOfView;
    // The view is framed for a 9:16 portrait screen; a narrower phone sees the same width, and more sky
    // and street above and below, rather than losing the performer at the edge.
    const float aspect = float(app.screen().width) / float(std::max(app.screen().height, 1));
    constexpr float kFramed = 9.f / 16.f, kRad = 3.14159265f / 180.f;
    // A wider portrait screen (a tablet) comes halfway closer (in the tangent's ratio), so the scenery's
    // edges beside the street stay out of sight; a wide screen has a layout of its own around the street.
    constexpr float kWide = 1.2f;
    if (aspect > 0 && aspect < kFramed)
        rc.fovY = 2.f * std::atan(std::tan(rc.fovY * 0.5f * kRad) * kFramed / aspect) / kRad;
    else if (aspect > kFramed && aspect < kWide)
        rc.fovY = 2.f * std::atan(std::tan(rc.fovY * 0.5f * kRad) * std::sqrt(kFramed / aspect)) / kRad;
    rc.nearZ = camera->nearClipPlane;
    rc.farZ = camera->farClipPlane;
    return rc;
}

AdOverlayLayout AdOverlayLayout::For(int width, int height) {
    float w = float(width), h = float(height);
    float u = std::min(w, h * 0.5625f) / 10.f;
    AdOverlayLayout l;
    // The strip the interface leaves free at the bottom: 150 units of its 1080 x 1920 canvas.
    float bannerH = std::round(150.f * std::min(w / 1080.f, h / 1920.f));
    // The scale follows the tighter side: 1080 x 1920 gives a strip 150 high, 540 x 1920 one of
    // 75.
    l.banner = {0, 0, w, bannerH};
    l.videoClose = {w - u * 1.5f, h - u * 1.5f, u * 1.1f, u * 1.1f};
    float panelTop = h * 0.8f;
    // DrawDebugger takes the top of its panel from this rectangle's top, so moving the button
    // moves the panel too.
    l.debuggerClose = {w - u * 0.4f - u * 1.2f, panelTop - u * 1.2f, u * 1.2f, u * 1.2f};
    return l;
}

// Says whether a press belongs to the ads and also acts on it, so call it for a real press and not
// as a mere test. Video and debugger take every press wherever it lands; the banner takes those on
// its strip and leaves the rest to the caller.
bool OverlayTakesPointer(HouseAdService& ads, Vec2 point, int width, int height) {
    AdOverlayLayout l = AdOverlayLayout::For(width, height);
    auto inside = [&](const render::Rect& r) {
        return point.x >= r.x && point.x <= r.x + r.w && point.y >= r.y && point.y <= r.y + r.h;
    };
    if (ads.IsShowingVideo()) {
        if (inside(l.videoClose)) ads.CloseVideo();
        return true;
    }
    if (ads.IsDebuggerVisible()) {
        if (inside(l.debuggerClose)) ads.HideDebugger();
        return true;
    }
    return ads.IsBannerVisible() && inside(l.banner);
}

void DrawScene(App& app, Renderer& renderer, const ViewOptions& options) {
    static const Mesh spark = MakeSpark();
    Scene& scene = app.scene();
    const int width = app.screen().width, height = app.screen().height;

    std::optional<render::Camera> camera = SceneCamera(app);
    const Camera* component = scene.FindObjectOfType<Camera>();
    renderer.BeginFrame(width, height, camera ? component->backgroundColor : Color::Hex(0x24313f));
    if (camera) {
        renderer.SetCamera(*camera);
        renderer.SetLight({options.lightDirection, options.lightColor, options.ambientColor});
        if (const Sky* sky = scene.FindObjectOfType<Sky>())
            renderer.DrawMesh(SkyStrip(*sky, *camera, float(width) / float(height)).View(), render::Mat4::Identity(),
                              {1, 1, 1, 1}, false);
        WorldWalk walk{renderer, spark};
        for (const GameObject* root : scene.roots()) walk.Visit(*root, render::Mat4::Identity());
    }

    struct UiVisit {
        App& app;
        Renderer& renderer;
    } visit{app, renderer};
    ForEachUiElement(scene, [&visit](const UiDrawItem& item) { DrawUiItem(visit.app, visit.renderer, item); });

    if (const HouseAdService* ads = options.ads) {
        AdOverlayLayout layout = AdOverlayLayout::For(width, height);
        // Until the first banner arrives its strip shows our own advert, as the house banner does,
        // rather than an empty grey band.
        DrawBanner(app.strings(), app.screen().textScale(), renderer, layout.banner);
        if (ads->IsShowingVideo())
            DrawVideo(app, renderer, *ads, layout, float(width), float(height), options.realtime);
        if (ads->IsDebuggerVisible()) DrawDebugger(app.strings(), renderer, *ads, layout, float(width), float(height));
    }
    renderer.EndFrame();
}
