#pragma once
// What the renderer draws for an active object: a mesh in the object's placement, tinted.
#include "Engine/Mesh.h"
#include "Engine/Scene.h"

class MeshRenderer : public Component {
public:
    MeshRef mesh;
    Color tint{1, 1, 1, 1};
};
