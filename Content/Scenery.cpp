#include "Content/Scenery.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "Content/Meshes.h"
#include "Content/Worlds.h"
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

using Look = SceneryLook;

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
MeshRef House(const Look& look, StreetKind kind, int i, float width, float height, float side) {
    const float depth = 4;
    const Color wall = look.walls[i % 5];
    Merge m("house");
    m.Add(Box("house body", {depth, height, width}, wall), {-side * depth / 2, height / 2, 0});
    m.Add(Box("house cornice", {depth + 0.3f, 0.35f, width + 0.2f}, look.roof), {-side * depth / 2, height + 0.1f, 0});
    const float storey = kind == StreetKind::Neon ? 1.5f : 1.7f;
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
            if (kind == StreetKind::Neon)
                glass = (f * 3 + k + i) % 4 == 0 ? look.frame : (f + k + i) % 3 == 0 ? look.window : look.roof;
            if (kind != StreetKind::Neon) m.Add(Box("window frame", {0.06f, 1.0f, 0.85f}, look.frame), {x, y, z});
            m.Add(Box("window", {0.1f, 0.8f, 0.65f}, glass), {x, y, z});
        }
    }
    if (kind == StreetKind::Harbour) {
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
void Street(GameObject* road, const Look& look, StreetKind kind) {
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
    if (kind != StreetKind::Harbour) {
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
              House(look, kind, i, width, look.heights[i], 1));
        if (kind != StreetKind::Harbour)
            Piece(street, "HouseRight" + std::to_string(i), {kRightKerb + kPavement + 0.6f, 0, centre},
                  House(look, kind, i + 2, width, look.heights[(i + 3) % 5] + 1, -1));
        z += widths[i];
    }

    // Between the houses and the road, by the kind of street.
    for (int i = 0; i < 3; ++i) {
        const float at = kSegmentStart + 5 + 10.f * i;
        if (kind == StreetKind::Town)
            Piece(street, "Tree" + std::to_string(i), {kLeftKerb - 1.2f, 0.16f, at}, Tree(look));
        else if (kind == StreetKind::Harbour)
            Piece(street, "Crates" + std::to_string(i), {kLeftKerb - 1.6f, 0.16f, at}, Crates(look));
        else Piece(street, "Sign" + std::to_string(i), {kLeftKerb - kPavement + 0.1f, 3.2f, at + 2}, NeonSign(look, i));
    }
}

// Where the street ends: a wide front across it with an arch the road comes out of. It hides the far
// end of the road, which jumps ahead each time a segment is recycled.
MeshRef StreetEnd(const Look& look, StreetKind kind, Color road) {
    const float h = look.endHeight, depth = 4, front = -depth / 2;
    const float left = kLeftKerb, right = kRightKerb, arch = 3.8f;
    const float gap = right - left, mid = (left + right) / 2;
    Merge m("street end");
    const float outer = 20;
    m.Add(Box("end left", {outer, h, depth}, look.walls[2]), {left - outer / 2, h / 2, 0});
    m.Add(Box("end right", {outer, h, depth}, look.walls[4]), {right + outer / 2, h / 2, 0});
    m.Add(Box("end arch", {gap, h - arch, depth}, look.walls[0]), {mid, arch + (h - arch) / 2, 0});
    m.Add(Box("end cornice", {2 * outer + gap + 0.4f, 0.4f, depth + 0.4f}, look.roof), {mid, h + 0.2f, 0});
    m.Add(Box("arch band", {gap + 0.4f, 0.35f, 0.3f}, look.roof), {mid, arch + 0.15f, front - 0.1f});
    // The passage is the road's own grey in shadow: a black one read as a hole in the street.
    m.Add(Box("tunnel", {gap, arch, 0.2f}, Mix(road, Color{0.05f, 0.05f, 0.08f, 1}, 0.2f)), {mid, arch / 2, depth / 2});
    // Windows on the front, lit at night.
    for (float x = left - outer + 1.5f; x < right + outer - 1; x += 2.2f) {
        const bool overArch = x > left - 0.5f && x < right + 0.5f;
        for (float y = overArch ? arch + 1.4f : 1.6f; y < h - 0.9f; y += 1.9f) {
            Color glass = look.window;
            if (kind == StreetKind::Neon)
                glass = int(x * 3 + y) % 3 == 0 ? look.frame : int(x + y) % 4 == 0 ? look.door : look.roof;
            m.Add(Box("end window", {0.9f, 1.0f, 0.1f}, glass), {x, y, front - 0.04f});
        }
    }
    return m.Done();
}

// What stays put: the ground under everything, the sea in the harbour, the street's end, the far
// skyline and the sky.
void Surroundings(GameObject* world, const Look& look, StreetKind kind, Color road) {
    Piece(world, "Land", {0, -0.3f, 30}, Box("land", {160, 0.2f, 200}, look.ground));
    Piece(world, "StreetEnd", {0, 0, 29}, StreetEnd(look, kind, road));
    if (kind == StreetKind::Harbour) {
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
        const float h = heights[i] * look.skylineScale;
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
    for (int w = 0; w < static_cast<int>(WorldRows().size()); ++w) {
        const std::string name = WorldTemplateName(w);
        GameObject* world = app.templates().Find(name);
        GameObject* road = world ? world->Find("Road") : nullptr;
        if (!road) throw std::logic_error("scenery: " + name + " has no Road to line with houses");
        const WorldRow& row = WorldRowOf(w);
        Street(road, row.look, row.street);
        Surroundings(world, row.look, row.street, row.palette.road);
    }
}
