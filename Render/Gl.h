#pragma once
// The one GL header: OpenGL ES 3.0 natively (through libGLESv2) and WebGL2 under emscripten.
// Keep every call inside the ES 3.0 subset that WebGL2 also has (no buffer mapping, no geometry shaders).
#include <GLES3/gl3.h>
