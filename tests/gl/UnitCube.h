#pragma once
// A flat-shaded cube of side 1 centred on the origin, in one colour: 12 triangles, each face its
// own normal.
#include <cmath>
#include <cstdint>

#include "Engine/Mesh.h"

inline Mesh UnitCube(Color color) {
    Mesh m;
    m.name = "cube";
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        Vec3 u = Vec3::Cross(n, std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
        Vec3 v = Vec3::Cross(n, u);
        uint32_t base = uint32_t(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            float su = (k == 1 || k == 2) ? 1.f : -1.f, sv = k >= 2 ? 1.f : -1.f;
            m.vertices.push_back({(n + u * su + v * sv) * 0.5f, n, color});
        }
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) m.indices.push_back(base + i);
    }
    return m;
}
