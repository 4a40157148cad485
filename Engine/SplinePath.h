#pragma once
// A smooth curve through control points. The control points are the child nodes of this object, so
// they can be read and moved; the cached table follows them.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Engine/Scene.h"

class SplinePath : public Component {
public:
    // A closed path also runs from the last control point back to the first, so every control point
    // starts a segment.
    bool closed = false;

    SplinePath() = default;
    // A copy takes the table along: its control points are copies of the original's, so it finds them
    // unmoved and works out nothing again.
    SplinePath(const SplinePath& other) = default;

    int ControlPointCount() const;
    GameObject* ControlPointNode(int index) const;
    void ClearPoints();
    void AppendPoints(const std::vector<Vec3>& localPositions);
    // Clear and append in one, moving the control points there already: a path redrawn during play
    // creates no objects once it has its nodes.
    void SetPoints(std::initializer_list<Vec3> localPositions);

    float PathLength();
    // Index of the control point that starts the segment containing `distance` (clamped to the path).
    int ControlPointIndexAt(float distance);
    // The point at `distance`, in the path's local coordinates: exact, and from the cached table.
    Vec3 LocalPositionAt(float distance);
    Vec3 FastLocalPositionAt(float distance);
    Vec3 ToWorld(Vec3 localPoint) const;
    // The two cheap queries without the look for moved control points, for a loop that asked
    // PathLength() first and moves none of them.
    int KnownControlPointIndexAt(float distance) const { return segments_.empty() ? 0 : SegmentIndexAt(distance); }
    Vec3 KnownFastLocalPositionAt(float distance) const;

    // Samples in the fast table per segment.
    static constexpr int kTableStepsPerSegment = 32;

private:
    // One segment as a cubic a·u³ + b·u² + c·u + d, u in [0, 1].
    struct Segment {
        Vec3 a, b, c, d;
        float length = 0;
        Vec3 At(float u) const { return ((a * u + b) * u + c) * u + d; }
        Vec3 Tangent(float u) const { return (a * (3 * u) + b * 2) * u + c; }
        float ArcLength(float u) const;
    };

    void Refresh();
    void Rebuild();
    // The segment holding `distance`, clamped to the path; there is one at least.
    int SegmentIndexAt(float distance) const;
    int SegmentAt(float distance, float& along) const;
    Vec3 Exact(float distance) const;

    std::vector<Vec3> points_;         // control points seen by the cache
    std::vector<float> segmentStart_;  // path distance at each control point
    std::vector<Segment> segments_;
    std::vector<Vec3> table_;  // evenly spaced samples for the fast lookup
    // Even stretches of the path, each with the segment where it begins and that segment's span: a lookup
    // inside the span is done, and one past it walks on from there, not from the path's first segment.
    struct Stretch {
        int segment;
        float from, to;  // distances the segment is the answer for: from <= d < to
    };
    std::vector<Stretch> stretches_;
    float stretchesPerLength_ = 0;
    float length_ = 0;
    bool built_ = false;
};

inline int SplinePath::SegmentIndexAt(float distance) const {
    const int count = static_cast<int>(segments_.size());
    distance = std::clamp(distance, 0.f, length_);
    int i = 0;
    if (distance > 0) {
        const int last = static_cast<int>(stretches_.size()) - 1;
        const Stretch& s =
            stretches_[static_cast<size_t>(std::min(static_cast<int>(distance * stretchesPerLength_), last))];
        if (distance >= s.from && distance < s.to) return s.segment;
        // Rounding at a stretch's edge: the segments before it are passed over only when the distance is past them.
        if (distance >= s.from) i = s.segment;
    }
    while (i + 1 < count && distance >= segmentStart_[static_cast<size_t>(i) + 1]) ++i;
    return i;
}

inline Vec3 SplinePath::KnownFastLocalPositionAt(float distance) const {
    const int samples = static_cast<int>(table_.size()) - 1;
    if (samples <= 0 || length_ <= 0) return table_.empty() ? Vec3{} : table_[0];
    const float f = std::clamp(distance, 0.f, length_) / length_ * samples;
    const int i = std::min(static_cast<int>(f), samples - 1);
    const float t = f - static_cast<float>(i);
    const Vec3 a = table_[static_cast<size_t>(i)], b = table_[static_cast<size_t>(i) + 1];
    return a + (b - a) * t;
}
