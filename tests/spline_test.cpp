/*
 * Measures paths by distance along the curve: total length, exact and fast position lookup, and
 * the index of the segment a distance falls in. The tests build their paths through a fixture and
 * compare the answers with geometry worked out by hand or with a fine sampling of the curve.
 * Several ask for the length first and only then move, copy, clear or replace points, so that an
 * answer kept from the first question would show up as a wrong number.
 */
#include <gtest/gtest.h>

#include "Engine/SplinePath.h"
#include "tests/TestApp.h"

namespace {

// The tolerance applies to each axis separately, so the points may lie up to about 1.7 times tol
// apart. A tolerance of 0 demands equal components.
void ExpectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class SplineTest : public ::testing::Test {
protected:
    // Sets closed before adding the points. The caller borrows the component from the test's scene
    // and must not delete it.
    SplinePath* Make(const std::vector<Vec3>& points, bool closed = false) {
        GameObject* o = app.scene().CreateObject("Path");
        auto* s = o->AddComponent<SplinePath>();
        s->closed = closed;
        s->AppendPoints(points);
        return s;
    }
    TestApp t;
    // Refers into the member above, which must stay declared first because members are initialised
    // in declaration order.
    App& app = t.app;
};

TEST_F(SplineTest, StraightEvenPointsGiveAStraightPathMeasuredByDistance) {
    SplinePath* s = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_NEAR(s->PathLength(), 3, 1e-4);
    ExpectNear(s->LocalPositionAt(1.25f), {1.25f, 0, 0}, 1e-4f);
    // The fast lookup gets ten times the tolerance of the exact one above.
    ExpectNear(s->FastLocalPositionAt(2.6f), {2.6f, 0, 0}, 1e-3f);
    // Distances clamp to the path.
    ExpectNear(s->LocalPositionAt(-4), {0, 0, 0}, 1e-5f);
    ExpectNear(s->LocalPositionAt(40), {3, 0, 0}, 1e-4f);

    struct Case {
        float distance;
        int index;
    };
    // The index names the point a segment starts from: four points make three segments, so the end
    // at 3 and everything beyond it stay at 2.
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{0.999f, 0}, Case{1.0001f, 1}, Case{2.5f, 2}, Case{3, 2}, Case{9, 2}})
        EXPECT_EQ(s->ControlPointIndexAt(c.distance), c.index) << c.distance;
}

TEST_F(SplineTest, CurvedPathGoesThroughItsPointsAtArcLengthSpeed) {
    const std::vector<Vec3> pts{{0, 0, 0}, {1, 2, 0}, {3, 2.5f, 0}, {4, 0.5f, 1}, {6, 0, 0}};
    SplinePath* s = Make(pts);
    const float len = s->PathLength();

    // A fine polyline of exact points has the same length, and equal steps of distance are equal steps
    // along the curve.
    const int n = 2000;
    float poly = 0;
    Vec3 prev = s->LocalPositionAt(0);
    for (int i = 1; i <= n; ++i) {
        Vec3 p = s->LocalPositionAt(len * i / n);
        const float step = (p - prev).Length();
        // Equal distances must give nearly equal chords, here within 2% of len / 2000, wherever
        // the curve bends.
        EXPECT_NEAR(step, len / n, len / n * 0.02f) << i;
        poly += step;
        prev = p;
    }
    EXPECT_NEAR(poly, len, len * 1e-3f);

    // The curve passes through every control point, and the segment index counts up along the way.
    for (size_t i = 0; i < pts.size(); ++i) {
        // Finds the sample nearest to the control point. Neighbouring samples are one step apart,
        // so a point on the curve has one closer than len / n.
        float best = 1e9f, bestD = 0;
        for (int k = 0; k <= n; ++k) {
            const float d = len * k / n;
            const float e = (s->LocalPositionAt(d) - pts[i]).Length();
            if (e < best) best = e, bestD = d;
        }
        EXPECT_LT(best, len / n) << i;
        // The nearest sample may fall just short of the point, so the lookup moves on by 20
        // samples to land in the segment that starts there. The last point starts none and keeps
        // index 3.
        EXPECT_EQ(s->ControlPointIndexAt(bestD + len / 100), std::min<int>(static_cast<int>(i), 3)) << i;
    }
    for (int i = 0; i <= 100; ++i) {
        const float d = len * i / 100;
        ExpectNear(s->FastLocalPositionAt(d), s->LocalPositionAt(d), 0.01f);
    }
}

// Segments far shorter and far longer than the path's average: the index is found wherever it lies.
TEST_F(SplineTest, IndexLookupFindsShortSegmentsAmongLongOnes) {
    SplinePath* s = Make({{0, 0, 0}, {10, 0, 0}, {10.02f, 0, 0}, {10.04f, 0, 0}, {30, 0, 0}});
    struct Case {
        float distance;
        int index;
    };
    // The average segment is about 7.5 long, yet two measure only 0.02, so dividing the distance
    // by the average cannot find them: 10.05 / 7.5 suggests 1 where the answer is 3.
    for (Case c : {Case{0.5f, 0}, Case{9.99f, 0}, Case{10.01f, 1}, Case{10.03f, 2}, Case{10.05f, 3}, Case{29.9f, 3},
                   Case{40, 3}})
        EXPECT_EQ(s->ControlPointIndexAt(c.distance), c.index) << c.distance;
    const float len = s->PathLength();
    int last = 0;
    for (int k = 0; k <= 30000; ++k) {
        const int i = s->ControlPointIndexAt(len * static_cast<float>(k) / 30000);
        // Samples lie about 0.001 apart, some 20 to a short segment, so the index may stay or rise
        // by one but never skip a segment.
        ASSERT_TRUE(i == last || i == last + 1) << k;
        last = i;
    }
    EXPECT_EQ(last, 3);
}

TEST_F(SplineTest, CacheFollowsMovedControlPoints) {
    SplinePath* s = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    EXPECT_NEAR(s->PathLength(), 2, 1e-4);
    s->ControlPointNode(2)->SetLocalPosition({4, 0, 0});
    EXPECT_NEAR(s->PathLength(), 4, 1e-3);
    ExpectNear(s->FastLocalPositionAt(4), {4, 0, 0}, 1e-4f);
    s->ControlPointNode(1)->SetLocalPosition({1, 1, 0});
    // The straight legs alone measure 1.41 + 3.16 = 4.57, and a curve through the points cannot be
    // shorter.
    EXPECT_GT(s->PathLength(), 4.2f);
    ExpectNear(s->LocalPositionAt(s->PathLength()), {4, 0, 0}, 1e-4f);
    EXPECT_EQ(s->ControlPointNode(3), nullptr);
}

// A copy takes the original's table along; each then follows its own control points.
TEST_F(SplineTest, ACopyKeepsTheTableOnlyUntilItsOwnPointsMove) {
    SplinePath* s = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    // Asking for the length before copying gives the original a table for the copy to take along.
    EXPECT_NEAR(s->PathLength(), 2, 1e-4);
    SplinePath* copy = app.scene().Instantiate(s->gameObject())->GetComponent<SplinePath>();
    EXPECT_EQ(copy->PathLength(), s->PathLength());
    ExpectNear(copy->FastLocalPositionAt(1.5f), s->FastLocalPositionAt(1.5f), 0);
    copy->ControlPointNode(2)->SetLocalPosition({4, 0, 0});
    EXPECT_NEAR(copy->PathLength(), 4, 1e-3);
    ExpectNear(copy->FastLocalPositionAt(4), {4, 0, 0}, 1e-4f);
    EXPECT_NEAR(s->PathLength(), 2, 1e-4);
    s->ControlPointNode(1)->SetLocalPosition({1, 1, 0});
    // The legs are now 1.41 each, 2.83 together, while the copy must keep its own length of 4.
    EXPECT_GT(s->PathLength(), 2.2f);
    EXPECT_NEAR(copy->PathLength(), 4, 1e-3);
}

TEST_F(SplineTest, ClosedPathHasASegmentFromTheLastPointBackToTheFirst) {
    SplinePath* s = Make({{0, 0, 0}, {1, 1, 0}, {0, 2, 0}, {-1, 1.5f, 0}, {-1, 0.5f, 0}}, true);
    const float len = s->PathLength();
    EXPECT_EQ(s->ControlPointIndexAt(len - 1e-3f), 4);
    // The full length stays in the closing segment instead of wrapping to index 0, although its
    // position is the first point again.
    EXPECT_EQ(s->ControlPointIndexAt(len), 4);
    ExpectNear(s->LocalPositionAt(len), {0, 0, 0}, 1e-3f);
    ExpectNear(s->FastLocalPositionAt(len), {0, 0, 0}, 1e-3f);
}

TEST_F(SplineTest, PointsCanBeReplacedAndMappedToTheWorld) {
    SplinePath* s = Make({{0, 0, 0}, {1, 0, 0}});
    s->ClearPoints();
    EXPECT_EQ(s->ControlPointCount(), 0);
    EXPECT_EQ(s->PathLength(), 0);
    // Without points, a distance gives exactly the origin.
    ExpectNear(s->LocalPositionAt(1), {0, 0, 0}, 0);
    s->AppendPoints({{0, 0, 0}, {0, 0, 2}});
    EXPECT_EQ(s->ControlPointCount(), 2);
    EXPECT_NEAR(s->PathLength(), 2, 1e-4);
    s->gameObject().SetLocalPosition({10, 0, 0});
    s->gameObject().SetLocalEulerAngles({0, 90, 0});
    // The quarter turn about y takes local (0, 0, 2) to (2, 0, 0), and the object's position then
    // adds 10.
    ExpectNear(s->ToWorld(s->LocalPositionAt(2)), {12, 0, 0}, 1e-4f);
}

TEST_F(SplineTest, SetPointsMovesTheNodesItHasAndAddsOrDropsTheRest) {
    SplinePath* s = Make({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    GameObject* first = s->ControlPointNode(0);
    s->SetPoints({{0, 0, 0}, {0, 0, 3}});
    EXPECT_EQ(s->ControlPointCount(), 2);
    // The same pointer shows that the node was moved, not replaced, when the list shrank.
    EXPECT_EQ(s->ControlPointNode(0), first);
    EXPECT_NEAR(s->PathLength(), 3, 1e-4);
    s->SetPoints({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 4}});
    ASSERT_EQ(s->ControlPointCount(), 4);
    EXPECT_EQ(s->ControlPointNode(3)->name(), "Point3");
    EXPECT_NEAR(s->PathLength(), 4, 1e-3);
    ExpectNear(s->LocalPositionAt(1), {0, 0, 1}, 1e-3f);
}

}  // namespace
