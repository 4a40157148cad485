#pragma once
// The eye the world is seen through: placed by its node, looking along the node's +z with the node's
// +y as up. Only the first active camera of the scene is used.
#include "Platform/Math.h"
#include "Platform/Scene.h"

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 200;
    Color backgroundColor = Color::Hex(0x8fd3f4);  // what the world leaves uncovered: the sky
};
