#pragma once
// Low-poly meshes made in code: flat-shaded (every face its own normal), coloured per vertex.
// All are centred on the origin unless said otherwise.
#include <string>
#include <vector>

#include "Engine/Mesh.h"

namespace Meshes {
// While one that is on lives, meshes made on this thread have their names but no geometry: for an
// app that never draws.
class NoGeometry {
public:
    explicit NoGeometry(bool on);
    ~NoGeometry();
    NoGeometry(const NoGeometry&) = delete;
    NoGeometry& operator=(const NoGeometry&) = delete;

private:
    bool was_;
};

MeshRef Box(std::string name, Vec3 size, Color color);
// Along y, from 0 to `height`: stands on its node. `top` colours the upper end's ring.
MeshRef Cylinder(std::string name, float radius, float height, int sides, Color color, Color top);
MeshRef Cylinder(std::string name, float radius, float height, int sides, Color color);
// Along y, from 0 to `height`.
MeshRef Cone(std::string name, float radius, float height, int sides, Color color);
MeshRef Sphere(std::string name, float radius, int rings, int sides, Color color);
// In the x-y plane.
MeshRef Torus(std::string name, float radius, float tube, int sides, int tubeSides, Color color);
// Parts placed at an offset and turn, welded into one mesh: one renderer where the parts never move
// apart.
struct Part {
    MeshRef mesh;
    Vec3 position;
    Vec3 euler;
};
MeshRef Merge(std::string name, const std::vector<Part>& parts);
}  // namespace Meshes
