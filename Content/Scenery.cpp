#include "Content/Scenery.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "Content/Meshes.h"
#include "Engine/Camera.h"
#include "Engine/MeshRenderer.h"

namespace {

using Meshes::Box;
using Meshes::Cone;
using Meshes::Cylinder;
using Meshes::Sphere;

// The road's pavement starts past its curbs; a segment covers local z from -16 to 14.
constexpr float kLeftKerb = -5.1f, kRightKerb = 8.1f;
constexpr float kSegmentStart = -16, kSegmentLength = 30;
constexpr float kPavement = 3.4f;

struct Look {
    Color sky, horizon, ground, pavement, paving;
    Color walls[5];
    Color roof, window, frame, door;
    Color skyline;
    float heights[5];
};

const Look kLooks[3] = {
    // Old Town on a clear day: pastel town houses, plane trees.
    {Color::Hex(0x3f9be6),
     Color::Hex(0xcdeeff),
     Color::Hex(0x7fb55a),
     Color::Hex(0xd8cdbb),
     Color::Hex(0xc4b8a5),
     {Color::Hex(0xe9a178), Color::Hex(0xf3dfb8), Color::Hex(0x9cc5a1), Color::Hex(0xe7c36b), Color::Hex(0x9fb7d9)},
     Color::Hex(0x8a4b3a),
     Color::Hex(0x35516e),
     Color::Hex(0xfaf5eb),
     Color::Hex(0x6b3f2a),
     Color::Hex(0x9cb8d6),
     {5.5f, 7.5f, 6.2f, 8.4f, 5.8f}},
    // Harbour in the late afternoon: warehouses on the quay, the sea beyond the bollards.
    {Color::Hex(0x5d86cf),
     Color::Hex(0xffd29c),
     Color::Hex(0x2f7fa8),
     Color::Hex(0xb9a27f),
     Color::Hex(0xa48c69),
     {Color::Hex(0xb5653f), Color::Hex(0x6f93a8), Color::Hex(0xd8c6a2), Color::Hex(0x8f5a48), Color::Hex(0x5c7c70)},
     Color::Hex(0x3d4a52),
     Color::Hex(0x2a3942),
     Color::Hex(0xe8dcc4),
     Color::Hex(0x4a3328),
     Color::Hex(0x8e88b0),
     {4.2f, 5.4f, 4.8f, 6.0f, 4.5f}},
    // Neon Boulevard at night: dark towers with lit windows.
    {Color::Hex(0x0c0a24),
     Color::Hex(0x5a2378),
     Color::Hex(0x16122a),
     Color::Hex(0x2c2745),
     Color::Hex(0x3a3358),
     {Color::Hex(0x2d2452), Color::Hex(0x1f2b52), Color::Hex(0x3d2150), Color::Hex(0x262a40), Color::Hex(0x33204a)},
     Color::Hex(0x120e26),
     Color::Hex(0xffd166),
     Color::Hex(0x4cc9f0),
     Color::Hex(0xf72585),
     Color::Hex(0x2a1b4a),
     {9.0f, 12.5f, 10.5f, 14.0f, 11.0f}},
};

// Several parts in one mesh, so a house front costs one draw entry instead of dozens.
class Merge {
public:
    explicit Merge(std::string name) : mesh_(std::make_shared<Mesh>()) { mesh_->name = std::move(name); }
    Merge& Add(const MeshRef& part, Vec3 at) {
        const uint32_t base = uint32_t(mesh_->vertices.size());
        for (MeshVertex v : part->vertices) {
            v.position = v.position + at;
            mesh_->vertices.push_back(v);
        }
        for (uint32_t i : part->indices) mesh_->indices.push_back(base + i);
        return *this;
    }
    MeshRef Done() { return std::move(mesh_); }

private:
    std::shared_ptr<Mesh> mesh_;
};

GameObject* Piece(GameObject* parent, const std::string& name, Vec3 position, MeshRef mesh) {
    GameObject* o = parent->scene().CreateObject(name, parent);
    o->SetLocalPosition(position);
    o->AddComponent<MeshRenderer>()->mesh = std::move(mesh);
    return o;
}

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A house front along the road: `side` is +1 for a front facing +x (left of the road), -1 for one
// facing -x. Its origin is the middle of the front at street level.
MeshRef House(const Look& look, int w, int i, float width, float height, float side) {
    const float depth = 4;
    const Color wall = look.walls[i % 5];
    Merge m("house");
    m.Add(Box("house body", {depth, height, width}, wall), {-side * depth / 2, height / 2, 0});
    m.Add(Box("house cornice", {depth + 0.3f, 0.35f, width + 0.2f}, look.roof), {-side * depth / 2, height + 0.1f, 0});
    const float storey = w == 2 ? 1.5f : 1.7f;
    const int floors = int((height - 0.6f) / storey);
    const int across = width > 5 ? 3 : 2;
    const float x = side * 0.04f;
    for (int f = 0; f < floors; ++f) {
        for (int k = 0; k < across; ++k) {
            const float z = (k - (across - 1) * 0.5f) * (width / across);
            const float y = 1.0f + f * storey + storey * 0.35f;
            if (f == 0 && k == across / 2) {
                m.Add(Box("door", {0.1f, 1.6f, 1.0f}, look.door), {x, 0.8f, z});
                continue;
            }
            // At night only some windows are lit, and not in the same colour.
            Color glass = look.window;
            if (w == 2) glass = (f * 3 + k + i) % 4 == 0 ? look.frame : (f + k + i) % 3 == 0 ? look.window : look.roof;
            if (w != 2) m.Add(Box("window frame", {0.06f, 1.0f, 0.85f}, look.frame), {x, y, z});
            m.Add(Box("window", {0.1f, 0.8f, 0.65f}, glass), {x, y, z});
        }
    }
    if (w == 1) {
        // A warehouse: one wide loading door and a sign board.
        m.Add(Box("loading door", {0.12f, 2.2f, width * 0.45f}, look.door), {x, 1.1f, 0});
    }
    return m.Done();
}

MeshRef Tree(const Look& look) {
    Merge m("tree");
    m.Add(Cylinder("trunk", 0.12f, 1.4f, 6, Color::Hex(0x7a5236)), {});
    m.Add(Sphere("crown", 0.85f, 4, 7, Color::Hex(0x5c9e3f)), {0, 2.0f, 0});
    m.Add(Sphere("crown top", 0.55f, 4, 6, Color::Hex(0x74b84e)), {0.2f, 2.6f, 0.1f});
    (void)look;
    return m.Done();
}

MeshRef Crates(const Look& look) {
    Merge m("crates");
    const Color wood = Color::Hex(0xb08450), dark = Color::Hex(0x8a6236);
    m.Add(Box("crate", {0.9f, 0.9f, 0.9f}, wood), {0, 0.45f, 0});
    m.Add(Box("crate", {0.9f, 0.9f, 0.9f}, dark), {0, 0.45f, 1.0f});
    m.Add(Box("crate", {0.8f, 0.8f, 0.8f}, wood), {0, 1.3f, 0.5f});
    m.Add(Cylinder("barrel", 0.35f, 0.9f, 8, look.walls[1]), {0.1f, 0, -1.1f});
    return m.Done();
}

MeshRef NeonSign(const Look& look, int i) {
    Merge m("neon sign");
    const Color glow = i % 2 ? look.frame : look.door;
    m.Add(Box("sign board", {0.12f, 1.1f, 2.6f}, Color::Hex(0x120e26)), {0, 0, 0});
    m.Add(Box("sign glow", {0.16f, 0.14f, 2.4f}, glow), {0, 0.35f, 0});
    m.Add(Box("sign glow", {0.16f, 0.14f, 2.4f}, glow), {0, -0.35f, 0});
    m.Add(Box("sign glow", {0.16f, 0.5f, 0.14f}, look.window), {0, 0, -0.6f + 0.6f * (i % 3)});
    return m.Done();
}

// What rides with a segment: the pavements and the houses along them.
void Street(GameObject* road, const Look& look, int w) {
    GameObject* street = road->scene().CreateObject("Street", road);
    const float mid = kSegmentStart + kSegmentLength / 2;
    Piece(street, "PavementLeft", {kLeftKerb - kPavement / 2, 0.08f, mid},
          Box("pavement", {kPavement, 0.16f, kSegmentLength}, look.pavement));
    // Paving joints every two units read as motion on an otherwise plain surface.
    Merge joints("paving joints");
    for (int k = 0; k < 15; ++k)
        joints.Add(Box("joint", {kPavement, 0.02f, 0.08f}, look.paving), {0, 0, kSegmentStart + 1 + 2.f * k});
    MeshRef jointMesh = joints.Done();
    Piece(street, "JointsLeft", {kLeftKerb - kPavement / 2, 0.17f, 0}, jointMesh);
    if (w != 1) {
        Piece(street, "PavementRight", {kRightKerb + kPavement / 2, 0.08f, mid},
              Box("pavement", {kPavement, 0.16f, kSegmentLength}, look.pavement));
        Piece(street, "JointsRight", {kRightKerb + kPavement / 2, 0.17f, 0}, jointMesh);
    }

    // House fronts: five to a side, their widths summing to the segment.
    const float widths[5] = {5.6f, 6.4f, 5.2f, 6.8f, 6.0f};
    float z = kSegmentStart;
    for (int i = 0; i < 5; ++i) {
        const float width = widths[i] - 0.3f;
        const float centre = z + widths[i] / 2;
        Piece(street, "HouseLeft" + std::to_string(i), {kLeftKerb - kPavement, 0, centre},
              House(look, w, i, width, look.heights[i], 1));
        if (w != 1)
            Piece(street, "HouseRight" + std::to_string(i), {kRightKerb + kPavement + 0.6f, 0, centre},
                  House(look, w, i + 2, width, look.heights[(i + 3) % 5] + 1, -1));
        z += widths[i];
    }

    // Between the houses and the road, by world.
    for (int i = 0; i < 3; ++i) {
        const float at = kSegmentStart + 5 + 10.f * i;
        if (w == 0) Piece(street, "Tree" + std::to_string(i), {kLeftKerb - 1.2f, 0.16f, at}, Tree(look));
        else if (w == 1) Piece(street, "Crates" + std::to_string(i), {kLeftKerb - 1.6f, 0.16f, at}, Crates(look));
        else Piece(street, "Sign" + std::to_string(i), {kLeftKerb - kPavement + 0.1f, 3.2f, at + 2}, NeonSign(look, i));
    }
}

// Where the street ends: a wide front across it with an arch the road comes out of. It hides the far
// end of the road, which jumps ahead each time a segment is recycled.
MeshRef StreetEnd(const Look& look, int w) {
    const float h = w == 2 ? 16.f : w == 1 ? 9.f : 12.f, depth = 4, front = -depth / 2;
    const float left = kLeftKerb, right = kRightKerb, arch = 3.8f;
    const float gap = right - left, mid = (left + right) / 2;
    Merge m("street end");
    const float outer = 20;
    m.Add(Box("end left", {outer, h, depth}, look.walls[2]), {left - outer / 2, h / 2, 0});
    m.Add(Box("end right", {outer, h, depth}, look.walls[4]), {right + outer / 2, h / 2, 0});
    m.Add(Box("end arch", {gap, h - arch, depth}, look.walls[0]), {mid, arch + (h - arch) / 2, 0});
    m.Add(Box("end cornice", {2 * outer + gap + 0.4f, 0.4f, depth + 0.4f}, look.roof), {mid, h + 0.2f, 0});
    m.Add(Box("arch band", {gap + 0.4f, 0.35f, 0.3f}, look.roof), {mid, arch + 0.15f, front - 0.1f});
    m.Add(Box("tunnel", {gap, arch, 0.2f}, Color::Hex(0x1a1a22)), {mid, arch / 2, depth / 2});
    // Windows on the front, lit at night.
    for (float x = left - outer + 1.5f; x < right + outer - 1; x += 2.2f) {
        const bool overArch = x > left - 0.5f && x < right + 0.5f;
        for (float y = overArch ? arch + 1.4f : 1.6f; y < h - 0.9f; y += 1.9f) {
            Color glass = look.window;
            if (w == 2) glass = int(x * 3 + y) % 3 == 0 ? look.frame : int(x + y) % 4 == 0 ? look.door : look.roof;
            m.Add(Box("end window", {0.9f, 1.0f, 0.1f}, glass), {x, y, front - 0.04f});
        }
    }
    return m.Done();
}

// What stays put: the ground under everything, the sea in the harbour, the street's end, the far
// skyline and the sky.
void Surroundings(GameObject* world, const Look& look, int w) {
    Piece(world, "Land", {0, -0.3f, 30}, Box("land", {160, 0.2f, 200}, look.ground));
    Piece(world, "StreetEnd", {0, 0, 29}, StreetEnd(look, w));
    if (w == 1) {
        Piece(world, "Sea", {40, -0.22f, 30}, Box("sea", {62, 0.1f, 200}, Color::Hex(0x2c86b5)));
        for (int i = 0; i < 3; ++i) {
            // Boats at anchor.
            Merge boat("boat");
            boat.Add(Box("hull", {1.6f, 0.6f, 4.2f}, i % 2 ? Color::Hex(0xf4f1ea) : Color::Hex(0xc0392b)),
                     {0, 0.3f, 0});
            boat.Add(Box("cabin", {1.1f, 0.7f, 1.4f}, Color::Hex(0xf4f1ea)), {0, 0.95f, -0.6f});
            boat.Add(Cylinder("mast", 0.05f, 3.2f, 5, Color::Hex(0x6d4c33)), {0, 0.6f, 0.6f});
            Piece(world, "Boat" + std::to_string(i), {15.f + 6.f * i, -0.2f, 8.f + 13.f * i}, boat.Done());
        }
    }
    // A skyline far beyond the road's end, in the haze of the horizon.
    Merge skyline("skyline");
    const float heights[12] = {14, 22, 17, 28, 12, 19, 25, 15, 21, 13, 24, 18};
    for (int i = 0; i < 12; ++i) {
        const float h = heights[i] * (w == 2 ? 1.3f : w == 1 ? 0.6f : 0.8f);
        const Color c = Mix(look.skyline, look.horizon, 0.15f * float(i % 3));
        skyline.Add(Box("tower", {7.5f, h, 3}, c), {-42 + 8.f * i, h / 2, float(i % 2) * 4});
    }
    Piece(world, "Skyline", {0, -0.2f, 62}, skyline.Done());

    Sky* sky = world->AddComponent<Sky>();
    sky->top = look.sky;
    sky->horizon = look.horizon;
}

}  // namespace

void AddScenery(App& app) {
    for (int w = 0; w < 3; ++w) {
        const std::string name = "World" + std::to_string(w);
        GameObject* world = app.templates().Find(name);
        GameObject* road = world ? world->Find("Road") : nullptr;
        if (!road) throw std::logic_error("scenery: " + name + " has no Road to line with houses");
        Street(road, kLooks[w], w);
        Surroundings(world, kLooks[w], w);
    }
}
