#pragma once
// Draws plain data with OpenGL ES 3.0 / WebGL2: a lit 3D world under a perspective camera, then a 2D
// interface in screen pixels on top. Calls between BeginFrame and EndFrame only collect vertices;
// EndFrame sends them in a handful of draw calls, however many meshes, sprites and glyphs there are.
//
// Needs a current GL context for Init, EndFrame, ReadPixels and destruction.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Math.h"
#include "Engine/Mesh.h"
#include "Render/Mat4.h"

namespace render {

// Screen pixels, origin at the bottom left, y up.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Camera {
    Vec3 eye{0, 0, -10};
    Vec3 target{0, 0, 0};
    Vec3 up{0, 1, 0};
    float fovY = 60;  // vertical, degrees
    float nearZ = 0.1f;
    float farZ = 200;
};

// One directional light plus ambient; `direction` is where the light travels.
struct Light {
    Vec3 direction{0.3f, -1.f, 0.5f};
    Color color{0.75f, 0.75f, 0.75f};
    Color ambient{0.4f, 0.4f, 0.4f};
};

enum class FillMethod { Horizontal, Vertical };

struct SpriteStyle {
    Color tint{};
    // Part of the picture shown, 0..1, from the left (or bottom) edge; `fillFromEnd` starts at the other.
    float fill = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool fillFromEnd = false;
    // Nine-slice borders are drawn at their pixel size times this (the interface's scale factor).
    float borderScale = 1;
    bool sliced = true;  // false stretches the whole picture even if it has borders
    float cornerRadius = 0;
    float rotation = 0;  // degrees, counter-clockwise about the rect's centre
};

enum class FontStyle { Regular, Bold };
enum class Align { Left, Center, Right };
enum class VAlign { Bottom, Middle, Top };

struct TextStyle {
    float size = 32;  // em size in pixels
    Color color{0, 0, 0};
    FontStyle font = FontStyle::Regular;
    Align align = Align::Left;
    VAlign valign = VAlign::Middle;  // within a rect
    bool wrap = false;               // break lines at spaces to fit the rect's width
    bool shrinkToFit = false;        // make the size smaller until the text fits the rect
    float lineSpacing = 1;
};

// Geometry held by the caller, e.g. made this frame in fixed storage: a Mesh without owning vectors.
struct MeshView {
    std::string_view name;
    std::span<const MeshVertex> vertices;
    std::span<const uint32_t> indices;
};

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshes = 0;
    int quads = 0;  // sprites, rects and glyphs, nine-slice parts counted singly
};

// RGBA8 pixels, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int yFromTop) const { return &rgba[(size_t(yFromTop) * width + x) * 4]; }
};

struct RendererOptions {
    std::string regularFont;  // paths to TrueType files; empty means DefaultFontPath()
    std::string boldFont;
    int atlasSize = 2048;
};

// Where the fonts live: the Debian package's folder natively, the embedded /fonts folder on the web.
std::string DefaultFontPath(FontStyle style);
// The first of `dirs` (then the default folders) holding `fileName`; empty when none does.
std::string FindFont(const std::string& fileName, const std::vector<std::string>& dirs = {});

bool WritePng(const Image& image, const std::string& path);

class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when GL or the fonts fail; Error() says why.
    bool Init(const RendererOptions& options = {});
    const std::string& Error() const;
    bool Initialized() const;

    void BeginFrame(int width, int height, Color clearColor);
    void SetCamera(const Camera& camera);  // the whole world layer uses the one set last
    void SetLight(const Light& light);     // applies to meshes drawn after it

    // World layer. A mesh whose tint or vertex colours are not opaque goes to the blended pass,
    // which is drawn after the opaque one, back to front.
    void DrawMesh(const Mesh& mesh, Vec3 position, Quat rotation, Vec3 scale, Color tint = {}, bool lit = true);
    void DrawMesh(const Mesh& mesh, const Mat4& model, Color tint = {}, bool lit = true);
    void DrawMesh(const MeshView& mesh, const Mat4& model, Color tint = {}, bool lit = true);
    // Where a world point lands on the screen, in pixels; z is 0..1 depth, above 1 or below 0 when outside.
    Vec3 WorldToScreen(Vec3 world) const;

    // Interface layer, drawn over the world in call order.
    void DrawRect(Rect rect, Color color, float cornerRadius = 0);
    // A null sprite draws a plain rect of the tint.
    void DrawSprite(const SpriteRef& sprite, Rect rect, const SpriteStyle& style = {});
    // Text laid out inside `rect` (alignment and wrapping by the style).
    void DrawText(std::string_view utf8, Rect rect, const TextStyle& style);
    // One line (or several split at '\n') anchored at `pos`: x by the alignment, y is the first baseline.
    void DrawTextAt(std::string_view utf8, Vec2 pos, const TextStyle& style);
    // Size of the laid-out text: widest line, and line count times line height. maxWidth > 0 wraps.
    Vec2 MeasureText(std::string_view utf8, const TextStyle& style, float maxWidth = 0) const;
    float LineHeight(const TextStyle& style) const;
    // Interface quads drawn after this are cut to `rect` (before their rotation); ClearClip ends it.
    void SetClip(Rect rect);
    void ClearClip();

    void EndFrame();
    const FrameStats& Stats() const;

    // What the last frame drew (call before swapping buffers).
    Image ReadPixels() const;
    bool WritePng(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
