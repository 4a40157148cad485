#pragma once
// An SDL2 window with a current OpenGL ES 3.0 context (24-bit depth, 8-bit alpha). Without a display
// server it uses SDL's offscreen driver, so tests, benchmarks and screenshots run on any machine.
#include <memory>
#include <string>

struct SDL_Window;

namespace render {

class SdlGlWindow {
public:
    // Null on failure, with the reason in `error`.
    static std::unique_ptr<SdlGlWindow> Create(const std::string& title, int width, int height, bool visible,
                                               std::string& error);
    ~SdlGlWindow();
    SdlGlWindow(const SdlGlWindow&) = delete;
    SdlGlWindow& operator=(const SdlGlWindow&) = delete;

    SDL_Window* Window() const { return window_; }
    bool MakeCurrent();
    void ReleaseCurrent();  // leaves no context current on this thread
    void Swap();
    void DrawableSize(int& width, int& height) const;

private:
    SdlGlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace render
