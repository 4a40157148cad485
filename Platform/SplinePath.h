#pragma once
// A smooth curve through control points. The control points are the child nodes of this object, so
// they can be read and moved; the cached table follows them.
#include <vector>

#include "Platform/Scene.h"

class SplinePath : public Component {
public:
    SplinePath() = default;
    SplinePath(const SplinePath& other) : Component(other) {}

    int ControlPointCount() const;
    GameObject* ControlPointNode(int index) const;
    void ClearPoints();
    void AppendPoints(const std::vector<Vec3>& localPositions);

    float PathLength();
    // Index of the control point that starts the segment containing `distance` (clamped to the path).
    int ControlPointIndexAt(float distance);
    // The point at `distance`, in the path's local coordinates: exact, and from the cached table.
    Vec3 LocalPositionAt(float distance);
    Vec3 FastLocalPositionAt(float distance);
    Vec3 ToWorld(Vec3 localPoint) const;

private:
    void Refresh();
    std::vector<Vec3> points_;        // control points seen by the cache
    std::vector<float> segmentStart_;  // path distance at each control point
    std::vector<Vec3> table_;         // evenly spaced samples for the fast lookup
    float length_ = 0;
};
