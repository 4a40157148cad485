#pragma once
// A layout places only what changed since the last one: it must leave every rectangle and every hit
// as a layout of the whole interface does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/App.h"
#include "Engine/UI.h"

// Every rectangle and what a grid of points over the screen hits, as the layout left them.
struct LayoutSnapshot {
    std::vector<std::pair<std::string, Rect>> rects;
    std::vector<std::string> hits;

    static LayoutSnapshot Take(Scene& s) {
        LayoutSnapshot snap;
        std::vector<RectTransform*> all;
        s.FindObjectsOfType(all);
        for (RectTransform* rt : all) snap.rects.emplace_back(rt->gameObject().name(), rt->screenRect());
        const Screen& screen = s.app().screen();
        for (int y = 0; y < screen.height; y += 40)
            for (int x = 0; x < screen.width; x += 40) {
                Graphic* g = RaycastUi(s, {static_cast<float>(x), static_cast<float>(y)});
                snap.hits.push_back(g ? g->gameObject().name() : "");
            }
        return snap;
    }
};

// Lays out what changed, then the whole interface, and compares.
inline void ExpectLayoutAsAFullOne(Scene& s) {
    LayoutUi(s);
    const LayoutSnapshot got = LayoutSnapshot::Take(s);
    MarkUiLayoutDirty(s);
    LayoutUi(s);
    const LayoutSnapshot want = LayoutSnapshot::Take(s);
    ASSERT_EQ(got.rects.size(), want.rects.size());
    for (size_t i = 0; i < got.rects.size(); ++i) {
        SCOPED_TRACE(want.rects[i].first);
        const Rect& a = got.rects[i].second;
        const Rect& b = want.rects[i].second;
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
    }
    ASSERT_EQ(got.hits.size(), want.hits.size());
    for (size_t i = 0; i < got.hits.size(); ++i)
        if (got.hits[i] != want.hits[i]) {
            ADD_FAILURE() << "point " << i << " hits \"" << got.hits[i] << "\", not \"" << want.hits[i] << "\"";
            return;
        }
}
