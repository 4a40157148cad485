#pragma once
// Draws a running app through the renderer: the world seen by the scene's camera, its particles, the
// interface on top, then what the house-ad service covers the screen with. Shared by the desktop and
// web targets; it reads the game and changes nothing in it.
#include <optional>

#include "Engine/App.h"
#include "Engine/Math.h"
#include "Render/Renderer.h"

class HouseAdService;

struct ViewOptions {
    // Where the sunlight travels and how bright it and the sky's fill light are.
    Vec3 lightDirection{0.45f, -1.f, 0.6f};
    Color lightColor{0.62f, 0.6f, 0.55f};
    Color ambientColor{0.5f, 0.52f, 0.58f};
    // Drawn above everything when set: the banner, the rewarded video, the debugger.
    const HouseAdService* ads = nullptr;
    // Seconds since start, for what the overlays animate.
    double realtime = 0;
};

// One frame at the app's screen size, from BeginFrame to EndFrame. No camera in the scene leaves the
// world out and shows the interface on a plain background.
void DrawScene(App& app, render::Renderer& renderer, const ViewOptions& options);

// The renderer's camera for the scene's first active, enabled Camera; none without one.
std::optional<render::Camera> SceneCamera(App& app);

// Where the ad overlays put their parts, in screen pixels (origin bottom left), for a screen of
// `width` x `height`.
struct AdOverlayLayout {
    render::Rect banner;
    render::Rect videoClose;
    render::Rect debuggerClose;
    static AdOverlayLayout For(int width, int height);
};

// A pointer going down at `point` while the ads cover the screen: the overlay takes it (true) and the
// game must not see it. A touch on the close button of a closable video closes it; one on the
// debugger's close button hides the debugger.
bool OverlayTakesPointer(HouseAdService& ads, Vec2 point, int width, int height);
