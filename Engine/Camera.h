#pragma once
// The eye the world is seen through: placed by its node, looking along the node's +z with the node's
// +y as up. Only the first active camera of the scene is used.
#include "Engine/Math.h"
#include "Engine/Scene.h"

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 200;
    Color backgroundColor = Color::Hex(0x8fd3f4);  // what the world leaves uncovered: the sky
};

// A gradient behind the world, from the horizon up to the top colour overhead. With one in the scene
// the camera's background colour shows only below the horizon, where the ground should be.
class Sky : public Component {
public:
    Color top = Color::Hex(0x4fa3e8);
    Color horizon = Color::Hex(0xd6efff);
    float height = 35;  // degrees above the horizon where the top colour is reached
};
