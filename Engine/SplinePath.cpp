/*
 * Turns the positions of a node's children into cubic segments and answers where a given distance
 * along them lies. The distance queries here first call Refresh, which compares the children with
 * the cached points and calls Rebuild when they differ. Rebuild fills the caches in a fixed order,
 * because later ones are computed from earlier ones: points, segments with their start distances,
 * stretches for finding a segment quickly, and last the table, sampled through Exact. Exact
 * iterates to a curve parameter, while the fast query only interpolates between table samples.
 */
#include "Engine/SplinePath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {
// Five-point Gauss-Legendre on [-1, 1].
constexpr float kNodes[5] = {0.f, -0.5384693101f, 0.5384693101f, -0.9061798459f, 0.9061798459f};
constexpr float kWeights[5] = {0.5688888889f, 0.4786286705f, 0.4786286705f, 0.2369268851f, 0.2369268851f};
constexpr int kSubIntervals = 8;
constexpr int kStretchesPerSegment = 4;

// Centripetal knot spacing: no cusps or loops where the control points bunch up.
float Knot(Vec3 a, Vec3 b) { return std::sqrt((b - a).Length()); }
}  // namespace

// Integrates the speed |Tangent| from 0 to `u`, applying the five-point rule to each of eight
// equal pieces. The weights add up to 2, the width of [-1, 1], so the sum is scaled by h / 2. At u
// = 1 and a constant speed of 10, h is 0.125 and the result is 8 * 2 * 10 * 0.0625 = 10.
float SplinePath::Segment::ArcLength(float u) const {
    if (u <= 0) return 0;
    float sum = 0;
    const float h = u / kSubIntervals;
    for (int s = 0; s < kSubIntervals; ++s) {
        const float mid = h * (s + 0.5f);
        for (int k = 0; k < 5; ++k) sum += kWeights[k] * Tangent(mid + 0.5f * h * kNodes[k]).Length();
    }
    return sum * 0.5f * h;
}

int SplinePath::ControlPointCount() const { return static_cast<int>(gameObject().childCount()); }

GameObject* SplinePath::ControlPointNode(int index) const {
    // Must come before the cast, which would turn -1 into a huge index.
    if (index < 0) return nullptr;
    return gameObject().child(static_cast<size_t>(index));
}

void SplinePath::ClearPoints() {
    GameObject& self = gameObject();
    while (self.childCount() > 0) scene().Destroy(self.child(0));
    built_ = false;
}

void SplinePath::AppendPoints(const std::vector<Vec3>& localPositions) {
    GameObject& self = gameObject();
    for (Vec3 p : localPositions) {
        GameObject* point = scene().CreateObject("Point" + std::to_string(self.childCount()), &self);
        point->SetLocalPosition(p);
    }
    built_ = false;
}

void SplinePath::SetPoints(std::initializer_list<Vec3> localPositions) {
    GameObject& self = gameObject();
    while (self.childCount() > localPositions.size()) scene().Destroy(self.child(self.childCount() - 1));
    size_t i = 0;
    for (Vec3 p : localPositions) {
        GameObject* point = self.child(i);
        if (!point) point = scene().CreateObject("Point" + std::to_string(i), &self);
        point->SetLocalPosition(p);
        ++i;
    }
    built_ = false;
}

// Cheap enough for every query: a handful of control points compared with what the cache saw.
void SplinePath::Refresh() {
    const auto& children = gameObject().children();
    // Without `built_`, a path with no children would match the empty `points_` from the start,
    // and `segmentStart_` and `table_` would never get their first entry. The size test also keeps
    // the loop below inside `points_`.
    bool same = built_ && children.size() == points_.size();
    for (size_t i = 0; same && i < children.size(); ++i) same = children[i]->localPosition() == points_[i];
    if (!same) Rebuild();
}

void SplinePath::Rebuild() {
    const auto& children = gameObject().children();
    points_.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i) points_[i] = children[i]->localPosition();
    built_ = true;

    const int n = static_cast<int>(points_.size());
    // Four points make three segments when open and four when closed; fewer than two make none.
    const int count = n < 2 ? 0 : (closed ? n : n - 1);
    segments_.resize(static_cast<size_t>(count));
    segmentStart_.resize(static_cast<size_t>(count) + 1);
    length_ = 0;
    segmentStart_[0] = 0;
    for (int i = 0; i < count; ++i) {
        const Vec3 p1 = points_[static_cast<size_t>(i)];
        const Vec3 p2 = points_[static_cast<size_t>((i + 1) % n)];
        // Open ends continue straight on, mirrored through the end point.
        Vec3 p0 = closed || i > 0 ? points_[static_cast<size_t>((i - 1 + n) % n)] : p1 * 2.f - p2;
        Vec3 p3 = closed || i + 2 < n ? points_[static_cast<size_t>((i + 2) % n)] : p2 * 2.f - p1;
        float t1 = Knot(p1, p2);
        // Control points that coincide would give a zero interval and a division by zero below.
        // `t1` is settled first because `t0` and `t2` fall back on it.
        if (t1 < 1e-4f) t1 = 1;
        float t0 = Knot(p0, p1);
        if (t0 < 1e-4f) t0 = t1;
        float t2 = Knot(p2, p3);
        if (t2 < 1e-4f) t2 = t1;
        // The centripetal curve of this span written as a cubic Hermite segment.
        Vec3 m1 = ((p1 - p0) / t0 - (p2 - p0) / (t0 + t1) + (p2 - p1) / t1) * t1;
        Vec3 m2 = ((p2 - p1) / t1 - (p3 - p1) / (t1 + t2) + (p3 - p2) / t2) * t1;
        Segment& s = segments_[static_cast<size_t>(i)];
        // The coefficients make the curve start at `p1` with tangent `m1` and end at `p2` with
        // tangent `m2`; at u = 1 the tangents cancel and a + b + c + d leaves `p2`.
        s.a = p1 * 2.f - p2 * 2.f + m1 + m2;
        s.b = p1 * -3.f + p2 * 3.f - m1 * 2.f - m2;
        s.c = m1;
        s.d = p1;
        s.length = s.ArcLength(1);
        length_ += s.length;
        segmentStart_[static_cast<size_t>(i) + 1] = length_;
    }

    // The stretches' first segments, by the plain walk from the path's start.
    const int stretches = std::max(count, 1) * kStretchesPerSegment;
    stretches_.resize(static_cast<size_t>(stretches));
    stretchesPerLength_ = length_ > 0 ? stretches / length_ : 0;
    // `i` carries over between stretches, since `from` only grows. With segments of length 2 and 6
    // there are eight stretches of length 1: the first two begin in segment 0, the rest in segment
    // 1.
    for (int k = 0, i = 0; k < stretches; ++k) {
        const float from = length_ * static_cast<float>(k) / static_cast<float>(stretches);
        while (i + 1 < count && from >= segmentStart_[static_cast<size_t>(i) + 1]) ++i;
        // The walk stops at segment i for every distance from its start up to the next start; the last
        // segment takes everything after its start.
        const float to =
            i + 1 < count ? segmentStart_[static_cast<size_t>(i) + 1] : std::numeric_limits<float>::infinity();
        stretches_[static_cast<size_t>(k)] = Stretch{i, count > 0 ? segmentStart_[static_cast<size_t>(i)] : 0.f, to};
    }

    // Has to come last, as Exact reads the segments, their starts, the stretches and the length.
    // Three segments give 96 steps and 97 samples, so both ends of the path are in the table.
    const int samples = count * kTableStepsPerSegment;
    table_.resize(static_cast<size_t>(samples) + 1);
    for (int k = 0; k <= samples; ++k)
        table_[static_cast<size_t>(k)] =
            samples > 0 ? Exact(length_ * static_cast<float>(k) / samples) : (n > 0 ? points_[0] : Vec3{});
}

int SplinePath::SegmentAt(float distance, float& along) const {
    const int i = SegmentIndexAt(distance);
    // Clamped just as SegmentIndexAt does, so both speak of the same distance. With starts 0, 2
    // and 8, a distance of 5 is 3 along segment 1, and 10 becomes 8, which is 6 along it.
    along = std::clamp(distance, 0.f, length_) - segmentStart_[static_cast<size_t>(i)];
    return i;
}

Vec3 SplinePath::Exact(float distance) const {
    if (segments_.empty()) return points_.empty() ? Vec3{} : points_[0];
    float along = 0;
    const Segment& s = segments_[static_cast<size_t>(SegmentAt(distance, along))];
    // A segment without length is a single point, and dividing by its length below must be
    // avoided.
    if (s.length <= 0) return s.d;
    // Newton on the arc length, kept inside a bisection bracket.
    float lo = 0, hi = 1, u = along / s.length;
    for (int iter = 0; iter < 12; ++iter) {
        // ArcLength grows with `u`, so the sign of the error tells which end of the bracket moves
        // in; its derivative is the speed, which gives the Newton step.
        const float f = s.ArcLength(u) - along;
        if (std::fabs(f) < s.length * 1e-6f) break;
        if (f > 0) hi = u;
        else lo = u;
        const float speed = s.Tangent(u).Length();
        float next = speed > 1e-6f ? u - f / speed : 0.5f * (lo + hi);
        // A step that leaves the bracket is replaced by its midpoint, so `u` stays between 0 and 1
        // even where the speed changes sharply.
        if (next <= lo || next >= hi) next = 0.5f * (lo + hi);
        u = next;
    }
    return s.At(u);
}

float SplinePath::PathLength() {
    Refresh();
    return length_;
}

int SplinePath::ControlPointIndexAt(float distance) {
    Refresh();
    return KnownControlPointIndexAt(distance);
}

Vec3 SplinePath::LocalPositionAt(float distance) {
    Refresh();
    return Exact(distance);
}

Vec3 SplinePath::FastLocalPositionAt(float distance) {
    Refresh();
    return KnownFastLocalPositionAt(distance);
}

Vec3 SplinePath::ToWorld(Vec3 localPoint) const { return gameObject().TransformPoint(localPoint); }
