// The renderer against a real OpenGL ES 3.0 context (Mesa llvmpipe through SDL's offscreen driver),
// checked by the pixels it leaves behind.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "Render/Native/SdlGlWindow.h"
#include "Render/Renderer.h"
#include "tests/gl/UnitCube.h"

using namespace render;

namespace {

// Channels run from 0 to 255, so expected values can be written out in the tests as plain numbers.
struct Px {
    int r, g, b, a;
};

// y counts from the bottom, like the screen.
Px At(const Image& img, int x, int y) {
    // Image rows are stored from the top, so the screen's y has to be flipped: in a picture 128
    // high, y = 2 reads row 125. The caller keeps x and y inside the image.
    const uint8_t* p = img.At(x, img.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}

// The tolerance holds for each channel on its own, alpha included; a tolerance of 0 asks for an
// exact match.
bool Near(Px p, Px want, int tol) {
    return std::abs(p.r - want.r) <= tol && std::abs(p.g - want.g) <= tol && std::abs(p.b - want.b) <= tol &&
           std::abs(p.a - want.a) <= tol;
}

std::string Str(Px p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

// A flat quad a-b-c-d with one normal for all corners.
Mesh Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal, Color color) {
    Mesh m;
    m.name = "quad";
    for (Vec3 p : {a, b, c, d}) m.vertices.push_back({p, normal, color});
    // The two triangles share the diagonal a-c, so the corners have to be passed in order around
    // the outline; any other order would fold the quad over itself.
    m.indices = {0, 1, 2, 2, 3, 0};
    return m;
}

// Pixels are RGBA, four bytes each, top row first, with the same border on all four sides. The
// byte count is not checked against w and h here, which lets the refusal test build a picture that
// is too short.
SpriteRef Picture(int w, int h, std::vector<uint8_t> rgba, float border = 0) {
    auto s = std::make_shared<Sprite>();
    s->name = "test";
    s->width = w;
    s->height = h;
    s->rgba = std::move(rgba);
    for (float& b : s->border) b = border;
    return s;
}

// White adds up to 765 and black to 0, so on a white page the smoothed edge of a letter counts as
// ink once its channels average below 100.
bool Dark(Px p) { return p.r + p.g + p.b < 300; }

}  // namespace

// The window and its context are made once and shared by the whole suite, while gtest builds a new
// fixture, and so a new Renderer, for each test. No renderer state is carried from one test to the
// next.
class RenderTest : public ::testing::Test {
protected:
    // A failure here only leaves window_ null and the reason in windowError_; SetUp then reports
    // it in each test.
    static void SetUpTestSuite() { window_ = SdlGlWindow::Create("render_test", 540, 960, false, windowError_); }
    // This runs after the last fixture is destroyed, so every test's renderer goes away while the
    // context still exists.
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(window_) << "cannot create an SDL window with an OpenGL ES 3.0 context: " << windowError_;
        // The context has to be current before Init, which fails without one. A fatal failure in
        // SetUp also keeps the test body from running.
        ASSERT_TRUE(window_->MakeCurrent());
        ASSERT_TRUE(r.Init()) << r.Error();
    }

    // A camera on -z looking at the origin, the usual game set-up.
    void Frame(int w, int h, Color clear = {0, 0, 0, 1}) {
        // With the eye 5 units away and a 60 degree field of view, the plane z = 0 shows 5 *
        // tan(30) = 2.89 units above and below the centre. In a picture 128 high that makes about
        // 22 pixels a unit, the scale behind the sample points below.
        r.BeginFrame(w, h, clear);
        Camera cam;
        cam.eye = {0, 0, -5};
        cam.target = {0, 0, 0};
        cam.fovY = 60;
        r.SetCamera(cam);
    }

    static std::unique_ptr<SdlGlWindow> window_;
    static std::string windowError_;
    Renderer r;
};

std::unique_ptr<SdlGlWindow> RenderTest::window_;
std::string RenderTest::windowError_;

TEST_F(RenderTest, InitNeedsAContextAndReadableFonts) {
    Renderer other;
    // Only the binding is dropped, not the window, so the context can be taken up again a few
    // lines down.
    window_->ReleaseCurrent();
    EXPECT_FALSE(other.Init());
    EXPECT_NE(other.Error().find("context"), std::string::npos) << other.Error();
    // Without this the next Init would fail for want of a context and never get as far as the
    // font. The fixture's own renderer also needs the context back.
    ASSERT_TRUE(window_->MakeCurrent());

    RendererOptions bad;
    bad.boldFont = "/nowhere/NoSuchFont.ttf";
    EXPECT_FALSE(other.Init(bad));
    EXPECT_NE(other.Error().find("/nowhere/NoSuchFont.ttf"), std::string::npos) << other.Error();

    // FindFont answers with a path, or with an empty string when neither its usual places nor the
    // extra directories have the file.
    EXPECT_NE(FindFont("DejaVuSans.ttf"), "");
    EXPECT_EQ(FindFont("NoSuchFont.ttf", {"/tmp"}), "");
}

TEST_F(RenderTest, RedCubeInTheMiddle) {
    const Color clear{0.1f, 0.2f, 0.3f, 1};
    Frame(128, 128, clear);
    Mesh cube = UnitCube({0.9f, 0.1f, 0.1f});
    // Scaled by 2, the cube reaches from -1 to 1, so its front face is 4 units from the eye: 64 /
    // (4 * tan(30)) gives 27.7 pixels from the centre to its edge. The samples 16 pixels out are
    // well inside it.
    r.DrawMesh(cube, {0, 0, 0}, Quat::Identity(), {2, 2, 2});
    r.EndFrame();
    Image img = r.ReadPixels();
    ASSERT_EQ(img.width, 128);

    // The front face spans about +-27 px around the centre; shading darkens it but it stays red.
    for (auto [x, y] : {std::pair{64, 64}, {48, 48}, {80, 80}, {48, 80}, {80, 48}}) {
        Px p = At(img, x, y);
        EXPECT_GT(p.r, 120) << x << "," << y << " " << Str(p);
        EXPECT_GT(p.r, 3 * p.g) << Str(p);
        EXPECT_GT(p.r, 3 * p.b) << Str(p);
    }
    // Outside the cube the clear colour has to come through unchanged: 0.1, 0.2 and 0.3 of 255 are
    // 25.5, 51 and 76.5, and the tolerance of 1 covers the rounding of the halves.
    for (auto [x, y] : {std::pair{2, 2}, {125, 125}, {64, 10}, {10, 64}})
        EXPECT_TRUE(Near(At(img, x, y), {26, 51, 77, 255}, 1)) << x << "," << y << " " << Str(At(img, x, y));
}

TEST_F(RenderTest, GeometryInCallerStorageDrawsLikeItsMesh) {
    const Mesh cube = UnitCube({0.2f, 0.7f, 0.3f});
    const Mat4 model = Mat4::TRS({0.3f, -0.2f, 0}, Quat::Euler({20, 35, 0}), {2, 2, 2});
    Frame(96, 96);
    r.DrawMesh(cube, model);
    r.EndFrame();
    const Image fromMesh = r.ReadPixels();
    // Makes sure the reference picture really shows the green cube; otherwise two empty frames
    // would compare equal below.
    ASSERT_GT(At(fromMesh, 48, 48).g, 60) << Str(At(fromMesh, 48, 48));

    // Copies, so the view points at storage that has nothing to do with the Mesh drawn before it.
    const std::vector<MeshVertex> vertices = cube.vertices;
    std::vector<uint32_t> indices = cube.indices;
    Frame(96, 96);
    r.DrawMesh(MeshView{"kept", vertices, indices}, model);
    r.EndFrame();
    EXPECT_EQ(r.ReadPixels().rgba, fromMesh.rgba);

    // One bad index at the very end: the check has to go through the whole list, not just its
    // start.
    indices.back() = 99;
    Frame(96, 96);
    // Written out instead of EXPECT_THROW because the message matters too: it must name the mesh,
    // so that a bad one can be found among many.
    try {
        r.DrawMesh(MeshView{"kept", vertices, indices}, model);
        ADD_FAILURE() << "an index past the vertices was drawn";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("'kept'"), std::string::npos) << e.what();
    }
    r.EndFrame();
    // The frame can still be ended after the refusal, and none of the mesh's triangles were queued
    // before the bad index was met.
    EXPECT_EQ(r.Stats().triangles, 0);
}

TEST_F(RenderTest, LightingFollowsTheRotatedNormal) {
    Light light;
    light.color = {0.5f, 0.5f, 0.5f};
    light.ambient = {0.25f, 0.25f, 0.25f};
    const Color base{0.8f, 0.4f, 0.2f};
    // The same square facing the camera, once built facing it and once built facing +x and turned
    // by 90 degrees about y.
    Mesh facing = Quad({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}, base);
    // Turned by 90 degrees about y, the +x normal points at the camera along -z. If the normal
    // were left unrotated, it would stand at right angles to the light and the square would show
    // 51 in red instead of 153.
    Mesh side = Quad({0, -1, -1}, {0, -1, 1}, {0, 1, 1}, {0, 1, -1}, {1, 0, 0}, base);
    // Facing the light, the base is multiplied by ambient plus light, 0.25 + 0.5 = 0.75: red gives
    // 0.8 * 0.75 * 255 = 153. Lit from behind, only the ambient quarter remains: 0.8 * 0.25 * 255
    // = 51. The light never subtracts.
    const Px lit{153, 77, 38, 255}, ambient{51, 26, 13, 255};
    struct Case {
        const char* name;
        const Mesh* mesh;
        Quat rotation;
        Vec3 lightDir;
        bool unlit;
        Px want;
    } cases[] = {
        {"facing, lit", &facing, Quat::Identity(), {0, 0, 1}, false, lit},
        {"turned, lit", &side, Quat::Euler({0, 90, 0}), {0, 0, 1}, false, lit},
        {"facing, light from behind", &facing, Quat::Identity(), {0, 0, -1}, false, ambient},
        {"turned, light from behind", &side, Quat::Euler({0, 90, 0}), {0, 0, -1}, false, ambient},
        {"unlit keeps its colour", &facing, Quat::Identity(), {0, 0, -1}, true, {204, 102, 51, 255}},
    };
    for (const Case& c : cases) {
        Frame(64, 64);
        light.direction = c.lightDir;
        r.SetLight(light);
        // The last argument turns lighting on; the empty one before it leaves the tint at its
        // default.
        r.DrawMesh(*c.mesh, {0, 0, 0}, c.rotation, {1, 1, 1}, {}, !c.unlit);
        r.EndFrame();
        Px p = At(r.ReadPixels(), 32, 32);
        EXPECT_TRUE(Near(p, c.want, 2)) << c.name << ": " << Str(p) << " want " << Str(c.want);
    }
}

TEST_F(RenderTest, WorldIsLeftHandedAndDepthTested) {
    Frame(128, 128);
    Mesh red = Quad({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}, {1, 0, 0});
    Mesh blue = Quad({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}, {0, 0, 1});
    // The nearer blue square is drawn first and must still cover the red one behind it.
    r.DrawMesh(blue, {0, 0, -1}, Quat::Identity(), {0.5f, 0.5f, 1}, {}, false);
    // At 6 units from the eye this square reaches 37 pixels from the centre, while the blue one, 4
    // units away, reaches 14. That is why the sample 24 pixels to the right below must be red.
    r.DrawMesh(red, {0, 0, 1}, Quat::Identity(), {2, 2, 1}, {}, false);
    // +x shows on the right, +y at the top.
    r.DrawMesh(red, {2.5f, 0, 0}, Quat::Identity(), {0.3f, 0.3f, 1}, {}, false);
    r.DrawMesh(blue, {0, 2.5f, 0}, Quat::Identity(), {0.3f, 0.3f, 1}, {}, false);
    // Both points are projected with the camera that Frame set. 2.5 units at 22 pixels each is 55,
    // so they land near 119 on a 128 pixel screen; in a right-handed world x would come out near
    // 9.
    Vec3 right = r.WorldToScreen({2.5f, 0, 0}), up = r.WorldToScreen({0, 2.5f, 0});
    r.EndFrame();
    Image img = r.ReadPixels();

    EXPECT_TRUE(Near(At(img, 64, 64), {0, 0, 255, 255}, 0)) << Str(At(img, 64, 64));
    EXPECT_TRUE(Near(At(img, 64 + 24, 64), {255, 0, 0, 255}, 0)) << "red square around the blue one";
    EXPECT_GT(right.x, 100);
    EXPECT_NEAR(right.y, 64, 0.5);
    EXPECT_GT(up.y, 100);
    EXPECT_TRUE(Near(At(img, int(right.x), int(right.y)), {255, 0, 0, 255}, 0)) << Str(At(img, int(right.x), 64));
    EXPECT_TRUE(Near(At(img, int(up.x), int(up.y)), {0, 0, 255, 255}, 0));
    // For a point in view, z is a depth between 0 and 1; a negative z is how callers can tell that
    // a point lies behind the camera.
    EXPECT_GT(right.z, 0);
    EXPECT_LT(right.z, 1);
    EXPECT_LT(r.WorldToScreen({0, 0, -10}).z, 0) << "behind the camera";
}

TEST_F(RenderTest, BlendedMeshesMixWithWhatIsBehind) {
    Frame(64, 64);
    Mesh red = Quad({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}, {1, 0, 0});
    Mesh white = Quad({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, -1}, {1, 1, 1});
    // Drawn before the opaque square behind it, the half-transparent blue still ends up over it.
    r.DrawMesh(white, {0, 0, -1}, Quat::Identity(), {1, 1, 1}, {0, 0, 1, 0.5f}, false);
    // If the blue square were drawn in call order and wrote its depth, this one would fail the
    // depth test behind it and the centre would be {0, 0, 128}. Blended meshes therefore have to
    // wait until the opaque ones are done.
    r.DrawMesh(red, {0, 0, 1}, Quat::Identity(), {3, 3, 1}, {}, false);
    r.EndFrame();
    Px p = At(r.ReadPixels(), 32, 32);
    EXPECT_TRUE(Near(p, {128, 0, 128, 255}, 2)) << Str(p);
    // One call for the opaque mesh and one for the blended mesh, since the two need different
    // blending.
    EXPECT_EQ(r.Stats().drawCalls, 2);
}

TEST_F(RenderTest, RectsAndSpritesLandWhereAsked) {
    Frame(100, 100, {1, 1, 1, 1});
    r.DrawRect({0, 0, 20, 10}, {0, 0.5f, 0, 1});  // bottom-left corner
    // Red green / blue white, rows from the top: red must end up top left on screen.
    SpriteRef quads = Picture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    SpriteStyle plain;
    plain.sliced = false;
    r.DrawSprite(quads, {60, 60, 40, 40});
    SpriteStyle tinted;
    tinted.tint = {0.5f, 0.5f, 0.5f, 1};
    r.DrawSprite(quads, {0, 60, 40, 40}, tinted);
    // Without a sprite the rectangle is filled with the tint alone, which is what the sample at
    // 90,10 expects.
    r.DrawSprite(nullptr, {80, 0, 20, 20}, tinted);
    r.EndFrame();
    Image img = r.ReadPixels();

    // The samples sit just inside and just outside the edges: 18,8 is in the 20 by 10 rect, 22,2
    // and 2,12 are past it. Those in the pictures stay close to the corners, where neighbouring
    // pixels of the 2x2 source do not mix in.
    struct Case {
        int x, y;
        Px want;
    } cases[] = {
        {2, 2, {0, 128, 0, 255}},       {18, 8, {0, 128, 0, 255}},      {22, 2, {255, 255, 255, 255}},
        {2, 12, {255, 255, 255, 255}},  {62, 97, {255, 0, 0, 255}},     {97, 97, {0, 255, 0, 255}},
        {62, 62, {0, 0, 255, 255}},     {97, 62, {255, 255, 255, 255}}, {2, 97, {128, 0, 0, 255}},
        {37, 62, {128, 128, 128, 255}}, {90, 10, {128, 128, 128, 255}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(At(img, c.x, c.y), c.want, 1)) << c.x << "," << c.y << " " << Str(At(img, c.x, c.y));
}

TEST_F(RenderTest, RoundedCornersAreCutAndSmooth) {
    Frame(80, 80, {0, 0, 0, 1});
    // The rect covers 8 to 72, so the corner's arc is centred on 28,28. Pixel 8,8 is about 27.6
    // from there, beyond the radius of 20, while 40,8 lies on the straight part between 28 and 52.
    r.DrawRect({8, 8, 64, 64}, {1, 1, 1, 1}, 20);
    r.EndFrame();
    Image img = r.ReadPixels();
    EXPECT_EQ(At(img, 8, 8).r, 0) << "the corner itself is cut";
    EXPECT_EQ(At(img, 71, 71).r, 0);
    EXPECT_EQ(At(img, 40, 40).r, 255);
    EXPECT_EQ(At(img, 40, 8).r, 255) << "straight edges are not cut";
    EXPECT_EQ(At(img, 8, 40).r, 255);
    // Across the corner's arc each row goes through grey, not straight from black to white.
    int partialRows = 0;
    for (int y = 9; y < 24; ++y) {
        bool partial = false;
        for (int x = 8; x < 28; ++x) {
            int v = At(img, x, y).r;
            partial = partial || (v > 10 && v < 245);
        }
        partialRows += partial;
    }
    // Of the 15 rows looked at, three may go without grey, because the arc can cross a row almost
    // exactly on a pixel boundary.
    EXPECT_GE(partialRows, 12);
}

TEST_F(RenderTest, NineSliceFillAndClipCutTheSprite) {
    // 8x8: a 2-pixel red frame around green.
    std::vector<uint8_t> px;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool edge = x < 2 || y < 2 || x >= 6 || y >= 6;
            px.insert(px.end(), {uint8_t(edge ? 255 : 0), uint8_t(edge ? 0 : 255), 0, 255});
        }
    SpriteRef framed = Picture(8, 8, px, 2);
    const Px red{255, 0, 0, 255}, green{0, 255, 0, 255}, black{0, 0, 0, 255};

    struct Case {
        const char* name;
        SpriteStyle style;
        bool clip;
        // Halfway up the picture, away from the top and bottom of the frame, so only the left and
        // right borders show along the row.
        std::vector<std::pair<int, Px>> row;  // x along y = 16
    };
    SpriteStyle sliced;
    sliced.borderScale = 2;  // borders of 4 screen pixels
    SpriteStyle half = sliced;
    // Filling cuts the picture and does not squeeze it: half of 64 ends at x = 32, so the left
    // border keeps its width and the right one is missing.
    half.fill = 0.5f;
    SpriteStyle fromEnd = half;
    fromEnd.fillFromEnd = true;
    SpriteStyle stretched;
    stretched.sliced = false;  // the frame grows with the picture: 2/8 of 64 = 16 px
    // For the clip, pixels 10 to 65 are let through: x = 9 is black because it is clipped, x = 65
    // because the sprite itself ends at 64.
    Case cases[] = {
        {"sliced", sliced, false, {{1, red}, {2, red}, {12, green}, {52, green}, {62, red}}},
        {"stretched", stretched, false, {{10, red}, {22, green}, {40, green}, {54, red}}},
        {"half fill", half, false, {{1, red}, {30, green}, {34, black}, {62, black}}},
        {"fill from the end", fromEnd, false, {{1, black}, {30, black}, {34, green}, {62, red}}},
        {"clip", sliced, true, {{1, black}, {9, black}, {12, green}, {62, red}, {65, black}}},
    };
    for (const Case& c : cases) {
        Frame(70, 32);
        if (c.clip) r.SetClip({10, 0, 56, 32});
        r.DrawSprite(framed, {0, 0, 64, 32}, c.style);
        r.EndFrame();
        Image img = r.ReadPixels();
        for (auto [x, want] : c.row)
            EXPECT_TRUE(Near(At(img, x, 16), want, 1)) << c.name << " x=" << x << " " << Str(At(img, x, 16));
    }
}

TEST_F(RenderTest, InterfaceKeepsCallOrderInOneDrawCall) {
    Frame(60, 60, {1, 1, 1, 1});
    TextStyle text;
    text.size = 20;
    r.DrawRect({0, 0, 40, 40}, {1, 0, 0, 1});
    r.DrawText("Hi", Rect{0, 0, 60, 60}, text);
    // The test's only reference to this picture is gone when the statement ends, well before
    // EndFrame, so the renderer must have kept what it needs by then.
    r.DrawSprite(Picture(1, 1, {0, 0, 255, 255}), {10, 10, 20, 20});
    r.DrawRect({20, 20, 40, 40}, {0, 1, 0, 1});
    r.EndFrame();
    Image img = r.ReadPixels();
    // The three samples lie under one, two and three of the overlapping shapes. Batching by kind,
    // with all rects before all sprites, would leave 25,25 blue.
    EXPECT_TRUE(Near(At(img, 5, 5), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(At(img, 15, 15), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(Near(At(img, 25, 25), {0, 255, 0, 255}, 0)) << "the last rect covers the sprite";
    EXPECT_EQ(r.Stats().drawCalls, 1) << "rects, glyphs and sprites share one atlas page";
    EXPECT_EQ(r.Stats().meshes, 0);
}

TEST_F(RenderTest, TextDrawsInsideItsRect) {
    const Rect box{20, 10, 160, 40};
    struct Case {
        const char* name;
        Align align;
    } cases[] = {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}};
    TextStyle style;
    style.size = 20;
    style.color = {0, 0, 0, 1};
    const char* text = "Busker 1\u202F234";
    float measured = r.MeasureText(text, style).x;
    for (const Case& c : cases) {
        style.align = c.align;
        Frame(200, 60, {1, 1, 1, 1});
        r.DrawText(text, box, style);
        r.EndFrame();
        Image img = r.ReadPixels();
        // minX starts beyond the right edge and maxX before the left one, so the first dark pixel
        // sets both.
        int inside = 0, outside = 0, minX = 999, maxX = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) {
                if (!Dark(At(img, x, y))) continue;
                bool in = x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
                (in ? inside : outside)++;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
        EXPECT_GT(inside, 100) << c.name;
        EXPECT_EQ(outside, 0) << c.name;
        // The measured width includes the small gaps on either side of the letters, so the ink may
        // differ from it by a few pixels.
        EXPECT_NEAR(maxX - minX, measured, 6) << c.name << ": ink spans about the measured width";
        if (c.align == Align::Left) {
            // Together with no ink outside the box, this puts the first dark column between 20 and
            // 23.
            EXPECT_LE(minX, box.x + 3);
        } else if (c.align == Align::Right) {
            EXPECT_GE(maxX, box.x + box.w - 4);
        } else {
            EXPECT_NEAR((minX + maxX) / 2.0, box.x + box.w / 2, 2);
        }
    }

    // Too long for its rect: shrinking keeps every dark pixel inside.
    style.align = Align::Left;
    style.shrinkToFit = true;
    Frame(200, 60, {1, 1, 1, 1});
    r.DrawText("A label far too long for this little box", box, style);
    r.EndFrame();
    Image img = r.ReadPixels();
    int outside = 0, inside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (Dark(At(img, x, y)))
                (x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h ? inside : outside)++;
    // Text that was simply dropped would also leave nothing outside, so some ink has to remain.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(RenderTest, MeasureKeepsNoBreakSpacesAndLines) {
    TextStyle s;
    s.size = 30;
    const float line = r.LineHeight(s);
    // Line height follows the size in proportion; at size 30 it comes to about 34.92.
    EXPECT_NEAR(line, 30 * (1901 + 483) / 2048.f, 0.01f);
    Vec2 spaced = r.MeasureText("1 000", s), nbsp = r.MeasureText("1\u00A0000", s);
    Vec2 narrow = r.MeasureText("1\u202F000", s), digits = r.MeasureText("1000", s);
    EXPECT_FLOAT_EQ(nbsp.x, spaced.x);
    EXPECT_LT(narrow.x, nbsp.x);
    EXPECT_GT(narrow.x, digits.x);
    // Two lines measure twice the height but only the width of the widest line.
    EXPECT_FLOAT_EQ(r.MeasureText("1000\n1000", s).y, 2 * line);
    EXPECT_FLOAT_EQ(r.MeasureText("1000\n1000", s).x, digits.x);

    // Wrapping breaks at spaces, never at the no-break ones, and drops the space it breaks at.
    float two = r.MeasureText("aaa bbb", s).x;
    // One pixel to spare keeps the text on one line; one pixel too few, just below, sends the
    // second word down.
    EXPECT_EQ(r.MeasureText("aaa bbb", s, two + 1).y, line);
    Vec2 wrapped = r.MeasureText("aaa bbb", s, two - 1);
    EXPECT_FLOAT_EQ(wrapped.y, 2 * line);
    // If the space at the break were still counted, the first line would come out wider than "aaa"
    // alone.
    EXPECT_FLOAT_EQ(wrapped.x, std::max(r.MeasureText("aaa", s).x, r.MeasureText("bbb", s).x));
    EXPECT_FLOAT_EQ(r.MeasureText("x aaa bbb", s, two + 1).x, r.MeasureText("x aaa", s).x);
    for (const char* kept : {"aaa\u00A0bbb", "aaa\u202Fbbb"}) {
        std::string text = std::string("x ") + kept;
        // The only place to break is after the x. What follows measures at most as much as "aaa
        // bbb", so it fits whole on the second line.
        Vec2 m = r.MeasureText(text, s, two + 1);
        EXPECT_FLOAT_EQ(m.y, 2 * line) << text;
        EXPECT_FLOAT_EQ(m.x, r.MeasureText(kept, s).x) << text << ": the number stays whole on the second line";
    }
    // A single word wider than the line is cut between letters rather than overflowing.
    EXPECT_FLOAT_EQ(r.MeasureText("aaaaaaaa", s, r.MeasureText("aaaa", s).x + 1).y, 2 * line);

    TextStyle bold = s;
    bold.font = FontStyle::Bold;
    EXPECT_GT(r.MeasureText("Busker", bold).x, r.MeasureText("Busker", s).x);

    // Broken UTF-8 turns into replacement glyphs instead of vanishing or crashing.
    EXPECT_GT(r.MeasureText("\xff", s).x, 0);
    // The first two bytes of a three-byte character, cut short: each stray byte becomes its own
    // U+FFFD, written out on the right as EF BF BD twice.
    EXPECT_FLOAT_EQ(r.MeasureText("a\xe2\x82", s).x, r.MeasureText("a\xef\xbf\xbd\xef\xbf\xbd", s).x);
    EXPECT_FLOAT_EQ(r.MeasureText("", s).x, 0);
}

TEST_F(RenderTest, DrawCallsDoNotGrowWithMeshCount) {
    Mesh cube = UnitCube({0.5f, 0.5f, 0.5f});
    TextStyle text;
    text.size = 12;
    auto frame = [&](int meshes) {
        Frame(128, 128);
        for (int i = 0; i < meshes; ++i)
            r.DrawMesh(cube, {float(i % 10) - 5, float(i / 10 % 10) - 5, float(i / 100)}, Quat::Euler({0, 1.f * i, 0}),
                       {0.3f, 0.3f, 0.3f});
        for (int i = 0; i < meshes; ++i) r.DrawRect({float(i % 100), 0, 4, 4}, {1, 1, 1, 1}, 2);
        r.DrawTextAt("label", {4, 100}, text);
        r.EndFrame();
        return r.Stats();
    };
    FrameStats few = frame(10), many = frame(1000);
    // One call for all the cubes and one for the whole interface, rects and label together.
    EXPECT_EQ(few.drawCalls, 2);
    EXPECT_EQ(many.drawCalls, few.drawCalls);
    // In the larger frame many cubes lie outside the view, at x = -5 for example where only about
    // 2.9 units are visible; they are counted all the same, which keeps the numbers exact.
    EXPECT_EQ(many.meshes, 1000);
    // 990 more cubes of 12 triangles and 990 more rects of 2 make 13860. The label is the same in
    // both frames and cancels out.
    EXPECT_EQ(many.triangles - few.triangles, 990 * 12 + 990 * 2);
}

TEST_F(RenderTest, PngKeepsExactAlpha) {
    Frame(16, 16, {0, 0, 0, 0});
    r.DrawRect({0, 0, 8, 16}, {1, 0, 0, 0.5f});
    r.EndFrame();
    Image img = r.ReadPixels();
    // Half-transparent red over an empty background leaves 0.5 in both red and alpha. Multiplying
    // the alpha by itself, as blending it like a colour would, gives 0.25, or 64.
    EXPECT_TRUE(Near(At(img, 2, 2), {128, 0, 0, 128}, 1)) << Str(At(img, 2, 2));
    EXPECT_TRUE(Near(At(img, 12, 2), {0, 0, 0, 0}, 0));

    std::string path = std::string(BUSKER_BINARY_DIR) + "/render_test_alpha.png";
    ASSERT_TRUE(r.WritePng(path));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb_image return RGBA whatever the file holds; n receives the
    // file's own count.
    unsigned char* back = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    // Equal byte for byte, so the file keeps the row order and the colour values of ReadPixels,
    // with no rescaling by alpha.
    EXPECT_TRUE(std::equal(img.rgba.begin(), img.rgba.end(), back));
    stbi_image_free(back);
    std::remove(path.c_str());
}

TEST_F(RenderTest, BadPicturesAndMeshesAreRefusedLoudly) {
    Frame(32, 32);
    // A 4x4 picture needs 64 bytes and gets 10.
    EXPECT_THROW(r.DrawSprite(Picture(4, 4, std::vector<uint8_t>(10)), {0, 0, 8, 8}), std::invalid_argument);
    // The size is right this time, but borders of 3 on both sides need 6 pixels and the picture
    // has 4.
    EXPECT_THROW(r.DrawSprite(Picture(4, 4, std::vector<uint8_t>(64), 3), {0, 0, 8, 8}), std::invalid_argument);
    Mesh broken = UnitCube({1, 0, 0});
    broken.indices.back() = 99;
    EXPECT_THROW(r.DrawMesh(broken, {0, 0, 0}, Quat::Identity(), {1, 1, 1}), std::invalid_argument);
    // Taking the bad index off leaves a count that is no multiple of three, so this refusal is for
    // the unfinished triangle and not for the 99.
    broken.indices.pop_back();
    EXPECT_THROW(r.DrawMesh(broken, {0, 0, 0}, Quat::Identity(), {1, 1, 1}), std::invalid_argument);
    // What was refused left nothing half-drawn behind.
    r.EndFrame();
    EXPECT_EQ(r.Stats().triangles, 0);
    EXPECT_EQ(At(r.ReadPixels(), 16, 16).r, 0);
}
