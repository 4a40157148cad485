/*
 * Builds coloured, flat-shaded solids in code. Each shape function works out corners and hands
 * faces to a Builder, which stores vertices and indices and gives up the finished mesh in Done.
 * Shapes pass a point inside the solid instead of minding corner order, and the Builder turns each
 * face away from it. A per-thread flag, switched off by NoGeometry, makes the Builder drop faces,
 * so the same calls then give named but empty meshes. Merge joins finished meshes into one.
 */
#include "Content/Meshes.h"

#include <cmath>
#include <memory>

namespace {
constexpr float kPi = 3.14159265358979f;
thread_local bool t_geometry = true;

// Good for one mesh: add the faces, then call Done once, last, since it moves the mesh out and
// leaves the Builder without one.
class Builder {
public:
    explicit Builder(std::string name) { mesh_->name = std::move(name); }

    // One face; its normal points away from `inside`, whatever order the corners come in.
    void Tri(Vec3 a, Vec3 b, Vec3 c, Color ca, Color cb, Color cc, Vec3 inside) {
        if (!t_geometry) return;
        Vec3 n = Vec3::Cross(b - a, c - a).Normalized();
        // If the normal points towards `inside`, two corners swap along with their colours, which
        // reverses the winding so that index order and normal still agree.
        if (Vec3::Dot(n, (a + b + c) / 3.f - inside) < 0) {
            std::swap(b, c);
            std::swap(cb, cc);
            n = -n;
        }
        // Three new vertices per face, never shared: a vertex holds one normal, and neighbouring
        // faces need different ones.
        for (auto [p, col] : {std::pair{a, ca}, std::pair{b, cb}, std::pair{c, cc}}) {
            mesh_->indices.push_back(static_cast<uint32_t>(mesh_->vertices.size()));
            mesh_->vertices.push_back(MeshVertex{p, n, col});
        }
    }
    void Tri(Vec3 a, Vec3 b, Vec3 c, Color col, Vec3 inside) { Tri(a, b, c, col, col, col, inside); }
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color ca, Color cb, Color cc, Color cd, Vec3 inside) {
        // Split along a-c, so the corners must go round the outline in either direction, not
        // criss-cross.
        Tri(a, b, c, ca, cb, cc, inside);
        Tri(a, c, d, ca, cc, cd, inside);
    }
    MeshRef Done() { return std::move(mesh_); }

private:
    std::shared_ptr<Mesh> mesh_ = std::make_shared<Mesh>();
};

Vec3 Ring(float radius, float angle, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }
}  // namespace

namespace Meshes {

NoGeometry::NoGeometry(bool on) : was_(t_geometry) {
    // Passing false leaves the flag alone, so it does not bring geometry back inside an outer
    // NoGeometry(true).
    if (on) t_geometry = false;
}
NoGeometry::~NoGeometry() { t_geometry = was_; }

MeshRef Box(std::string name, Vec3 size, Color color) {
    Builder b(std::move(name));
    const Vec3 h = size * 0.5f;
    Vec3 c[8];
    // Bits 0, 1 and 2 of i pick the positive side of x, y and z: corner 5 is (+x, -y, +z).
    for (int i = 0; i < 8; ++i) c[i] = {i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
    const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : faces) b.Quad(c[f[0]], c[f[1]], c[f[2]], c[f[3]], color, color, color, color, {});
    return b.Done();
}

MeshRef Cylinder(std::string name, float radius, float height, int sides, Color color, Color top) {
    Builder b(std::move(name));
    const Vec3 mid{0, height * 0.5f, 0};
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
        const Vec3 p0 = Ring(radius, a0, 0), p1 = Ring(radius, a1, 0);
        const Vec3 q0 = Ring(radius, a0, height), q1 = Ring(radius, a1, height);
        b.Quad(p0, p1, q1, q0, color, color, top, top, mid);
        b.Tri({0, 0, 0}, p0, p1, color, mid);
        b.Tri({0, height, 0}, q0, q1, top, mid);
    }
    return b.Done();
}

MeshRef Cylinder(std::string name, float radius, float height, int sides, Color color) {
    return Cylinder(std::move(name), radius, height, sides, color, color);
}

MeshRef Cone(std::string name, float radius, float height, int sides, Color color) {
    Builder b(std::move(name));
    const Vec3 mid{0, height * 0.3f, 0};
    for (int i = 0; i < sides; ++i) {
        const Vec3 p0 = Ring(radius, 2 * kPi * i / sides, 0), p1 = Ring(radius, 2 * kPi * (i + 1) / sides, 0);
        b.Tri(p0, p1, {0, height, 0}, color, mid);
        b.Tri({0, 0, 0}, p0, p1, color, mid);
    }
    return b.Done();
}

MeshRef Sphere(std::string name, float radius, int rings, int sides, Color color) {
    Builder b(std::move(name));
    auto at = [&](int ring, int side) {
        const float polar = kPi * ring / rings, azimuth = 2 * kPi * side / sides;
        return Vec3{radius * std::sin(polar) * std::cos(azimuth), radius * std::cos(polar),
                    radius * std::sin(polar) * std::sin(azimuth)};
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < sides; ++s) {
            const Vec3 a = at(r, s), bb = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            // At the top pole a and bb coincide, at the bottom c and d, so each end band keeps
            // only the triangle that has an area: 4 rings and 7 sides give 42 triangles, not 56.
            if (r > 0) b.Tri(a, bb, c, color, {});
            if (r + 1 < rings) b.Tri(a, c, d, color, {});
        }
    return b.Done();
}

MeshRef Torus(std::string name, float radius, float tube, int sides, int tubeSides, Color color) {
    Builder b(std::move(name));
    auto at = [&](int i, int j) {
        const float u = 2 * kPi * i / sides, v = 2 * kPi * j / tubeSides;
        const float r = radius + tube * std::cos(v);
        return Vec3{r * std::cos(u), r * std::sin(u), tube * std::sin(v)};
    };
    for (int i = 0; i < sides; ++i) {
        // The origin lies in the hole, so it cannot tell a face's outer side. Each segment uses a
        // point in the middle of its own tube, half a step between its end rings.
        const float u = 2 * kPi * (i + 0.5f) / sides;
        const Vec3 centre{radius * std::cos(u), radius * std::sin(u), 0};
        for (int j = 0; j < tubeSides; ++j)
            b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1), color, color, color, color, centre);
    }
    return b.Done();
}

MeshRef Merge(std::string name, const std::vector<Part>& parts) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    for (const Part& part : parts) {
        const Quat turn = Quat::Euler(part.euler);
        // Taken before this part's vertices go in: after one 36-vertex box, the next part's index
        // 0 becomes 36.
        const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        for (const MeshVertex& v : part.mesh->vertices)
            mesh->vertices.push_back(MeshVertex{turn * v.position + part.position, turn * v.normal, v.color});
        for (uint32_t i : part.mesh->indices) mesh->indices.push_back(base + i);
    }
    return mesh;
}

}  // namespace Meshes
