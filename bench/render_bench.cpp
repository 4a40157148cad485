// A busy frame at the desktop window size: 2000 low-poly meshes, 200 nine-slice sprites and 50 labels,
// on an offscreen ES 3.0 context (Mesa llvmpipe here, so "GPU" time is CPU time too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Render/Gl.h"
#include "Render/Native/SdlGlWindow.h"
#include "Render/Renderer.h"
#include "tests/gl/UnitCube.h"

using namespace render;

namespace {

// Submit's fixed layout rests on this width: ten sprite columns of 54 and five label columns of
// 108 each add up to 540.
constexpr int kWidth = 540, kHeight = 960;

// A flat-shaded 12-sided cylinder: 48 triangles, like a fan's body or a coin.
Mesh Cylinder(Color color) {
    Mesh m;
    m.name = "cylinder";
    const int sides = 12;
    for (int i = 0; i < sides; ++i) {
        // The wall's normal points along the middle angle am, so the whole side is lit as one
        // plane: side 0 spans 0 to 30 degrees and faces 15.
        float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides, am = (a0 + a1) / 2;
        Vec3 p0{std::cos(a0) * 0.5f, 0, std::sin(a0) * 0.5f}, p1{std::cos(a1) * 0.5f, 0, std::sin(a1) * 0.5f};
        Vec3 n{std::cos(am), 0, std::sin(am)}, up{0, 1, 0};
        uint32_t b = uint32_t(m.vertices.size());
        m.vertices.push_back({p0, n, color});
        m.vertices.push_back({p1, n, color});
        m.vertices.push_back({p1 + up, n, color});
        m.vertices.push_back({p0 + up, n, color});
        for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) m.indices.push_back(b + k);
        for (float y : {0.f, 1.f}) {
            Vec3 cn{0, y > 0 ? 1.f : -1.f, 0};
            uint32_t c = uint32_t(m.vertices.size());
            m.vertices.push_back({{0, y, 0}, cn, color});
            m.vertices.push_back({p0 + up * y, cn, color});
            m.vertices.push_back({p1 + up * y, cn, color});
            for (uint32_t k : {0u, 1u, 2u}) m.indices.push_back(c + k);
        }
    }
    return m;
}

// Draws a white square with rounded, antialiased corners, left white so that the style's tint
// gives the colour. The radius must be at most half the size, or the clamps below get a lower
// bound above their upper one.
SpriteRef RoundedPanel(int size, int radius) {
    auto s = std::make_shared<Sprite>();
    s->name = "panel";
    s->width = s->height = size;
    s->rgba.resize(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // The nearest point of the inner square that the corner circles are centred on. With
            // size 64 and radius 24 it lies within 24 to 40, so d is negative inside the shape and
            // positive outside.
            float cx = std::clamp(px, float(radius), float(size - radius));
            float cy = std::clamp(py, float(radius), float(size - radius));
            float d = std::hypot(px - cx, py - cy) - radius;
            uint8_t* p = &s->rgba[(size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Coverage fades over one pixel around the edge: the corner pixel has d of about 9.2
            // and gets 0, while the middle of the left edge has d = -0.5 and gets 255.
            p[3] = uint8_t(std::clamp(0.5f - d, 0.f, 1.f) * 255 + 0.5f);
        }
    // Borders as wide as the radius keep the curves wholly inside the nine-slice corners, so
    // stretching the panel doesn't distort them.
    for (float& b : s->border) b = float(radius);
    return s;
}

// The window is declared before the renderer, so it is created first and destroyed last.
struct Scene {
    std::unique_ptr<SdlGlWindow> window;
    std::string error;
    Renderer renderer;
    Mesh cube = UnitCube({0.85f, 0.2f, 0.15f}), cylinder = Cylinder({0.2f, 0.45f, 0.85f});
    SpriteRef panel = RoundedPanel(64, 24);
    std::string labels[50];

    Scene() {
        window = SdlGlWindow::Create("render_bench", kWidth, kHeight, false, error);
        if (window && !renderer.Init()) error = renderer.Error();
        for (int i = 0; i < 50; ++i)
            labels[i] = "$ " + std::to_string(i * 137 % 1000) + "." + std::to_string(i % 10) + "K";
    }
    bool Ok() const { return window && renderer.Initialized(); }

    // Leaves the frame open: the caller must call EndFrame, which lets BM_RenderSubmit time the
    // collecting alone.
    void Submit(int frame) {
        Renderer& r = renderer;
        r.BeginFrame(kWidth, kHeight, Color::Hex(0x8fd3ff));
        Camera cam;
        cam.eye = {0, 6, -9};
        cam.target = {0, 0, 4};
        cam.fovY = 50;
        r.SetCamera(cam);
        for (int i = 0; i < 2000; ++i) {
            float x = float(i % 20) - 9.5f, z = float(i / 20) * 0.4f;
            // The angle depends on the frame number, so the transforms change from one frame to
            // the next.
            Quat rot = Quat::Euler({0, float(i * 7 + frame), 0});
            r.DrawMesh(i % 2 ? cube : cylinder, {x * 0.6f, 0, z}, rot, {0.3f, 0.5f, 0.3f});
        }
        for (int i = 0; i < 200; ++i) {
            SpriteStyle s;
            s.tint = i % 3 ? Color::Hex(0x4cc94c) : Color::Hex(0x9a9a9a);
            s.borderScale = 0.5f;
            // Only the first column is partly filled, by an amount that swings between 0 and 1.
            if (i % 10 == 0) s.fill = 0.5f + 0.5f * std::sin(float(frame + i));
            r.DrawSprite(panel, {float(i % 10) * 54, float(i / 10) * 24, 50, 22}, s);
        }
        for (int i = 0; i < 50; ++i) {
            TextStyle t;
            // Sizes 16, 24, 32 and 40 in turn; as the font follows the parity of i, 24 and 40 are
            // bold and the others regular.
            t.size = 16 + float(i % 4) * 8;
            t.font = i % 2 ? FontStyle::Bold : FontStyle::Regular;
            t.color = {1, 1, 1};
            t.align = Align::Center;
            r.DrawText(labels[i], Rect{float(i % 5) * 108, 500 + float(i / 5) * 40, 108, 40}, t);
        }
    }
};

// Built on first use and shared, because the library may call a benchmark function several times
// while it settles the iteration count.
Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Report(benchmark::State& state, const FrameStats& s) {
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["quads"] = s.quads;
}

// Whole frame: collecting, uploading, drawing and waiting for the rasteriser.
void BM_RenderFrame(benchmark::State& state) {
    Scene& sc = TheScene();
    if (!sc.Ok()) {
        state.SkipWithError(("no GL context: " + sc.error).c_str());
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        sc.Submit(frame++);
        sc.renderer.EndFrame();
        // Blocks until the drawing is done; without it the loop could time little more than the
        // queuing of commands.
        glFinish();
    }
    Report(state, sc.renderer.Stats());
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

// Only the CPU side the game thread pays: transforms, lighting, quads and glyph layout.
void BM_RenderSubmit(benchmark::State& state) {
    Scene& sc = TheScene();
    if (!sc.Ok()) {
        state.SkipWithError(("no GL context: " + sc.error).c_str());
        return;
    }
    int frame = 0;
    sc.Submit(frame);  // bakes glyphs and sprites outside the timing
    for (auto _ : state) sc.Submit(frame++);
    // Closes the last submitted frame after the timed loop, before its statistics are read.
    sc.renderer.EndFrame();
    Report(state, sc.renderer.Stats());
}
BENCHMARK(BM_RenderSubmit)->Unit(benchmark::kMillisecond);

}  // namespace
