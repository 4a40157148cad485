/*
 * Opens an SDL window together with an OpenGL ES 3.0 context and ties both to one object's
 * lifetime. Create either returns a complete window or fills in the error and returns null. The
 * other methods pass the stored handles straight to SDL.
 */
#include "Render/Native/SdlGlWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace render {

std::unique_ptr<SdlGlWindow> SdlGlWindow::Create(const std::string& title, int width, int height, bool visible,
                                                 std::string& error) {
    // SDL picks its video driver during initialisation, so this must come first. A driver already
    // named in the environment is kept.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL video init failed: ") + SDL_GetError();
        return nullptr;
    }
    // Made only after the video subsystem has started, because the destructor always quits it, on
    // the failure paths below too.
    std::unique_ptr<SdlGlWindow> w(new SdlGlWindow);
    // SDL applies these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        error = std::string("SDL window failed: ") + SDL_GetError();
        return nullptr;  // the destructor gives the video subsystem back
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    return w;
}

// Runs in reverse order of creation, and copes with a window or context that was never made.
SdlGlWindow::~SdlGlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlGlWindow::MakeCurrent() { return SDL_GL_MakeCurrent(window_, context_) == 0; }
void SdlGlWindow::ReleaseCurrent() { SDL_GL_MakeCurrent(window_, nullptr); }
void SdlGlWindow::Swap() { SDL_GL_SwapWindow(window_); }
void SdlGlWindow::DrawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

}  // namespace render
