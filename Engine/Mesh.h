#pragma once
// Plain geometry and pictures made in code by the content; the renderer draws them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Math.h"

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Color color;
};

// Flat-shaded low-poly mesh: triangles as index triples into `vertices`.
struct Mesh {
    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};

// An RGBA8 picture, rows from the top. `border` (left, bottom, right, top, in pixels) marks the part
// that stays unscaled when the picture is stretched (nine-slice); zero means stretch the whole picture.
// A picture made for an app that never draws has its size but no pixels (`rgba` empty). One painted
// when first drawn has `paint` instead until then; it and `rgba` change only on the drawing thread.
struct Sprite {
    std::string name;
    int width = 0, height = 0;
    mutable std::vector<uint8_t> rgba;
    float border[4] = {0, 0, 0, 0};
    mutable std::function<std::vector<uint8_t>()> paint;

    // The pixels, painted now if they were left for later.
    const std::vector<uint8_t>& Pixels() const {
        if (paint) {
            rgba = paint();
            paint = nullptr;
        }
        return rgba;
    }
};

using MeshRef = std::shared_ptr<const Mesh>;
using SpriteRef = std::shared_ptr<const Sprite>;
