/*
 * Drives scenes, components, events, managers and the log through their public calls and checks
 * what they do, mostly by stepping an App one frame at a time. Recorder components append their
 * lifecycle calls to the list behind g_calls, which SceneTest points at its own calls member, so
 * many tests compare a whole sequence of calls at once. Two randomized tests compare the engine's
 * world placement and activity with plain walks up the parents. ManagerTest builds on SceneTest
 * and also resets the managers' static state before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/TestApp.h"
#include "Engine/App.h"
#include "Engine/Event.h"
#include "Engine/Log.h"
#include "Scripts/Managers/Singlton.h"

namespace {

// Components are created by AddComponent without arguments, so they reach the current test's list
// through this global. It is set only while a SceneTest runs, and Recorder does not check it for
// null.
std::vector<std::string>* g_calls = nullptr;

// Notes each lifecycle call as "tag.Call". The tag is set after AddComponent returns, so calls
// made before that are noted with an empty tag. Tests that add to a live scene clear the list
// before the part they check.
struct Recorder : Component {
    std::string tag;
    void Awake() override { g_calls->push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls->push_back(tag + ".OnEnable"); }
    void OnDisable() override { g_calls->push_back(tag + ".OnDisable"); }
    void Start() override { g_calls->push_back(tag + ".Start"); }
    void Update() override { g_calls->push_back(tag + ".Update"); }
    void OnDestroy() override { g_calls->push_back(tag + ".OnDestroy"); }
};

// Holds one reference into its own branch, one out of it and a vector of component references, for
// the test of what Instantiate does with each.
struct Holder : Component {
    Ref<GameObject> inside;
    Ref<GameObject> outside;
    std::vector<Ref<Recorder>> recorders;
};

// googletest builds a new fixture for each test, so every test starts with an empty call list and
// its own app.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    // Declared before t and so destroyed after it: the list outlives the app whose components
    // write to it.
    std::vector<std::string> calls;
    TestApp t;
    // Refers to a member of t, so it has to stay below t in the class.
    App& app = t.app;
};

TEST_F(SceneTest, LoadedSceneWakesEverythingBeforeAnyStart) {
    app.LoadScene([](Scene& s) {
        s.CreateObject("a")->AddComponent<Recorder>()->tag = "a";
        // b is created under an object that is already off, so it must not be woken with the rest
        // of the scene.
        GameObject* off = s.CreateObject("off");
        off->SetActive(false);
        s.CreateObject("b", off)->AddComponent<Recorder>()->tag = "b";
        s.CreateObject("c")->AddComponent<Recorder>()->tag = "c";
    });
    // The tags are set after AddComponent: the wake-up waits for the whole scene.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "c.Awake", "a.OnEnable", "c.OnEnable"}));
    calls.clear();
    // Both Starts come before the first Update: the frame finishes starting components before it
    // updates any of them.
    app.Step(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "c.Start", "a.Update", "c.Update"}));
    calls.clear();
    // Awake and OnEnable run inside SetActive itself, with no Step needed. Awake is late here only
    // because b had not been active before.
    app.scene().Find("off")->SetActive(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
}

TEST_F(SceneTest, DestroyIsImmediateForRefsAndSafeInsideOwnUpdate) {
    // Destroys its own object in the middle of Update and then touches its own field again.
    // updates can be written because the object's memory is not released before the frame ends.
    struct SelfDestroyer : Component {
        int updates = 0;
        void Update() override {
            ++updates;
            scene().Destroy(&gameObject());
            ++updates;  // still safe: memory goes at the end of the frame
        }
    };
    app.LoadScene([](Scene& s) { s.CreateObject("x")->AddComponent<SelfDestroyer>(); });
    Ref<GameObject> ref = app.scene().Find("x");
    Ref<SelfDestroyer> comp = ref->GetComponent<SelfDestroyer>();
    // Without this check the EXPECT_FALSE after the step would also pass if the object had not
    // been found at all.
    ASSERT_TRUE(ref);
    app.Step(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(app.scene().Find("x"), nullptr);
    // Using a reference to a destroyed component throws instead of reaching freed memory.
    EXPECT_THROW(comp->updates++, MissingReference);
}

TEST_F(SceneTest, InstantiateRemapsInnerReferencesOnly) {
    GameObject* outsideObj = nullptr;
    app.LoadScene([&](Scene& s) {
        // Lies outside the branch that is copied, so the copy must go on pointing at this same
        // object.
        outsideObj = s.CreateObject("outside");
        GameObject* root = s.CreateObject("root");
        GameObject* inner = s.CreateObject("inner", root);
        inner->SetLocalPosition({1, 2, 3});
        auto* rec = inner->AddComponent<Recorder>();
        rec->tag = "r";
        auto* h = root->AddComponent<Holder>();
        h->inside = inner;
        h->outside = outsideObj;
        h->recorders.push_back(rec);
    });
    GameObject* root = app.scene().Find("root");
    // Copies root together with its child. References to something inside the copied branch must
    // lead to the copy's own objects, also when they sit in a vector, and references that lead out
    // of it must stay as they are.
    GameObject* copy = app.scene().Instantiate(*root, nullptr);
    auto* h = copy->GetComponent<Holder>();
    // The checks below dereference h, so the test has to stop here if the component was not
    // copied.
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->inside.get(), copy->Find("inner"));
    // Tells a remapped reference from one that still leads to the original's inner object.
    EXPECT_NE(h->inside.get(), root->Find("inner"));
    EXPECT_EQ(h->outside.get(), outsideObj);
    EXPECT_EQ(h->recorders[0].get(), copy->Find("inner")->GetComponent<Recorder>());
    EXPECT_EQ(h->inside->localPosition(), (Vec3{1, 2, 3}));
}

TEST_F(SceneTest, TemplatesNeverWakeAndCopiesDo) {
    // templates() holds objects that serve only as patterns: adding a component there must not
    // call Awake or OnEnable.
    GameObject* tpl = app.templates().CreateObject("tpl");
    tpl->AddComponent<Recorder>()->tag = "t";
    EXPECT_TRUE(calls.empty());
    app.LoadScene([](Scene&) {});
    // The copy's Awake is already noted with the tag "t", so field values are copied before the
    // copy is woken.
    app.scene().Instantiate(*tpl, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
}

TEST_F(SceneTest, WorldPlacementFollowsParents) {
    app.LoadScene([](Scene& s) {
        GameObject* p = s.CreateObject("p");
        p->SetLocalPosition({10, 0, 0});
        // A turn of 90 degrees about y carries the child's local (0, 0, 1) to (1, 0, 0) in the
        // world. Added to the parent's (10, 0, 0), this puts the child at x = 11 and z = 0.
        p->SetLocalEulerAngles({0, 90, 0});
        GameObject* c = s.CreateObject("c", p);
        c->SetLocalPosition({0, 0, 1});
    });
    GameObject* c = app.scene().Find("p/c");
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 11, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // Sets a world position on a child of a turned parent. The local position has to be worked
    // back through that turn for position() to return the same point.
    c->SetPosition({10, 5, -2});
    Vec3 back = c->position();
    EXPECT_NEAR(back.y, 5, 1e-5);
    EXPECT_NEAR(back.z, -2, 1e-5);
    c->Translate({0, 0, 1}, Space::Self);  // own forward is world +x after the parent's turn
    EXPECT_NEAR(c->position().x, 11, 1e-5);
}

TEST_F(SceneTest, RoutinesWaitGameTimeAndEndWithTheirObject) {
    // The routine returns the number of seconds to wait before its next call. The first call only
    // sets the wait, so ticks counts the calls that come after a full 5 seconds. The lambda is
    // mutable because first has to keep its value between calls.
    struct Ticker : Component {
        int ticks = 0;
        void Start() override {
            StartRoutine([this, first = true]() mutable {
                if (!first) ++ticks;
                first = false;
                return 5.f;
            });
        }
    };
    app.LoadScene([](Scene& s) { s.CreateObject("t")->AddComponent<Ticker>(); });
    auto* t = app.scene().Find("t")->GetComponent<Ticker>();
    // Five seconds are 300 steps of 1/60, so after 299 steps no tick is due yet, and the next step
    // brings the first one.
    const float dt = 1.f / 60;
    for (int i = 0; i < 299; ++i) app.Step(dt);
    EXPECT_EQ(t->ticks, 0);
    app.Step(dt);
    EXPECT_EQ(t->ticks, 1);
    for (int i = 0; i < 300; ++i) app.Step(dt);
    EXPECT_EQ(t->ticks, 2);
    // Routines wait in game time: with timeScale at 0, 600 steps pass without a tick.
    app.time().timeScale = 0;
    for (int i = 0; i < 600; ++i) app.Step(dt);
    EXPECT_EQ(t->ticks, 2);
    app.time().timeScale = 1;
    // The 600 steps after this are 10 seconds of running game time, enough for two more ticks, but
    // the inactive object gets none.
    t->gameObject().SetActive(false);
    for (int i = 0; i < 600; ++i) app.Step(dt);
    EXPECT_EQ(t->ticks, 2);
}

TEST_F(SceneTest, DelayedCallByName) {
    // CallByName turns a method's name into a call and returns whether the name was known. Invoke
    // gets the name as text and relies on it.
    struct Caller : Component {
        int loads = 0;
        bool CallByName(std::string_view m) override {
            if (m == "Load") return ++loads, true;
            return false;
        }
    };
    app.LoadScene([](Scene& s) { s.CreateObject("c")->AddComponent<Caller>(); });
    auto* c = app.scene().Find("c")->GetComponent<Caller>();
    c->Invoke("Load", 2.f);
    // No method answers to this name, so CallByName returns false. The step must go on and leave
    // the other delayed call alone.
    c->Invoke("Missing", 0.f);
    app.Step(1.f);
    EXPECT_EQ(c->loads, 0);
    app.Step(1.f);
    EXPECT_EQ(c->loads, 1);
    // The delayed call runs once and does not repeat, however much time follows.
    app.Step(5.f);
    EXPECT_EQ(c->loads, 1);
}

TEST_F(SceneTest, ReparentingUnderAnInactiveObjectSwitchesTheWholeBranchOff) {
    Scene& s = app.scene();
    GameObject* off = s.CreateObject("off");
    off->SetActive(false);
    GameObject* branch = s.CreateObject("branch");
    // Two levels below branch, so switching must reach past the direct children.
    GameObject* leaf = s.CreateObject("leaf", s.CreateObject("mid", branch));
    leaf->AddComponent<Recorder>()->tag = "leaf";
    calls.clear();
    // The leaf's own switch and that of branch stay on. Only the new parent is off, and that alone
    // must bring one OnDisable.
    branch->SetParent(off);
    EXPECT_FALSE(leaf->activeInHierarchy());
    EXPECT_EQ(calls, (std::vector<std::string>{"leaf.OnDisable"}));
    off->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    // Taken out of off first, because destroying off would take its children with it.
    branch->SetParent(nullptr);
    s.Destroy(off);
    EXPECT_TRUE(leaf->activeInHierarchy());
    s.Destroy(branch);
    // The destroyed leaf can still be read through a plain pointer here, since no frame has ended
    // since Destroy.
    EXPECT_FALSE(leaf->activeInHierarchy());
}

TEST_F(SceneTest, StartWaitsForTheComponentToBeEnabledAndActiveWhateverIsDestroyedMeanwhile) {
    Scene& s = app.scene();
    Recorder* gone = s.CreateObject("gone")->AddComponent<Recorder>();
    gone->tag = "gone";
    Recorder* later = s.CreateObject("later")->AddComponent<Recorder>();
    later->tag = "later";
    // Disabled before the first step, so later does not get its Start in that step while gone
    // does.
    later->SetEnabled(false);
    app.Step(0.1f);
    // Passes the component, not its object, and does so while later is still waiting for its
    // Start.
    s.Destroy(gone);
    GameObject* offObject = s.CreateObject("off");
    Recorder* off = offObject->AddComponent<Recorder>();
    off->tag = "off";
    offObject->SetActive(false);
    app.Step(0.1f);
    calls.clear();
    // OnEnable comes at once, while Start waits for the next step and runs just before the first
    // Update. In the frame after that, later only updates and off goes through the same sequence.
    later->SetEnabled(true);
    app.Step(0.1f);
    offObject->SetActive(true);
    app.Step(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"later.OnEnable", "later.Start", "later.Update", "off.OnEnable",
                                               "off.Start", "later.Update", "off.Update"}));
}

// Starts go in creation order as the walk finds them: one switched on behind the walk starts next
// frame, one ahead starts in this one, one switched off ahead waits until it is on again; one that is
// woken and hidden before its start waits off the list, however long.
TEST_F(SceneTest, ComponentsSwitchedDuringTheStartWalkStartInCreationOrder) {
    // Switches other objects from inside the start walk, first those in off and then those in on.
    // The order shows in the expected calls, where hidden.OnDisable comes before before.OnEnable.
    struct Starter : Component {
        std::vector<Ref<GameObject>> off, on;
        void Start() override {
            g_calls->push_back("starter.Start");
            for (auto& o : off) o->SetActive(false);
            for (auto& o : on) o->SetActive(true);
        }
    };
    Scene& s = app.scene();
    // One empty frame first, so that the scene is already running when the objects are created.
    app.Step(0.1f);
    GameObject* before = s.CreateObject("before");
    // Created ahead of starter, so the walk has already passed its place when starter switches it
    // on.
    before->AddComponent<Recorder>()->tag = "before";
    before->SetActive(false);
    Starter* starter = s.CreateObject("starter")->AddComponent<Starter>();
    // Created behind starter, so these three are still ahead of the walk when starter runs.
    for (const char* tag : {"after", "hidden", "shown"}) s.CreateObject(tag)->AddComponent<Recorder>()->tag = tag;
    GameObject* shown = s.Find("shown");
    shown->SetActive(false);
    starter->on = {before, shown};
    starter->off = {s.Find("hidden")};
    calls.clear();
    app.Step(0.1f);
    // before is enabled but has neither Start nor Update in this frame. hidden was switched off
    // ahead of the walk and gets no Start, and shown starts after after because it was created
    // later.
    EXPECT_EQ(calls, (std::vector<std::string>{"starter.Start", "hidden.OnDisable", "before.OnEnable", "shown.OnEnable",
                                               "after.Start", "shown.Start", "after.Update", "shown.Update"}));
    EXPECT_EQ(s.waitingToStart(), 1u);  // before, behind the walk
    calls.clear();
    // Three more frames, to show that before gets its late Start exactly once.
    for (int i = 0; i < 3; ++i) app.Step(0.1f);
    EXPECT_EQ(s.waitingToStart(), 0u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "before.Start"), 1);
    calls.clear();
    s.Find("hidden")->SetActive(true);
    EXPECT_EQ(s.waitingToStart(), 1u);
    app.Step(0.1f);
    // hidden was the last to start, yet it updates between after and shown: the order of updates
    // follows creation, not starting.
    EXPECT_EQ(calls, (std::vector<std::string>{"hidden.OnEnable", "hidden.Start", "before.Update", "after.Update",
                                               "hidden.Update", "shown.Update"}));
    EXPECT_EQ(s.waitingToStart(), 0u);
}

// Activity as the walk up the parents defines it.
bool ActiveByParents(const GameObject* o) {
    // One inactive or destroyed object anywhere up the chain makes the answer false. An empty
    // chain counts as active.
    for (; o; o = o->parent())
        if (!o->activeSelf() || !o->IsAlive()) return false;
    return true;
}

// Used to keep an object from being moved or copied under itself or one of its own descendants,
// which would close the parent chain into a loop.
bool IsAncestorOrSelf(const GameObject* a, const GameObject* o) {
    for (; o; o = o->parent())
        if (o == a) return true;
    return false;
}

// World placement worked out afresh through every parent, as a reference for the cached one.
Vec3 ChainPoint(const GameObject* o, Vec3 local) {
    // Each pass takes the point from one object's local space to its parent's: scale first, then
    // rotate, then add the position. With no object left, the point is in world space.
    for (; o; o = o->parent()) local = o->localPosition() + o->localRotation() * Vec3::Scale(o->localScale(), local);
    return local;
}
// The way back has to undo the outermost parent first, so the recursion climbs to the root before
// it subtracts the position, turns back and divides by the scale at each level.
Vec3 ChainInverse(const GameObject* o, Vec3 world) {
    if (!o) return world;
    const Vec3 d = o->localRotation().Inverse() * (ChainInverse(o->parent(), world) - o->localPosition());
    const Vec3 s = o->localScale();
    // An axis with scale 0 has lost its coordinate, so 0 is returned for it instead of a division
    // by zero. TransformPoint's inverse is expected to make the same choice.
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void ExpectClose(Vec3 got, Vec3 want, const char* what, int step) {
    // Float errors grow with the size of the numbers, so the tolerance does too: 2e-4 for a point
    // at the origin and 2e-3 for one at distance 9.
    const float tolerance = 2e-4f * (1 + want.Length());
    EXPECT_NEAR(got.x, want.x, tolerance) << what << " at step " << step;
    EXPECT_NEAR(got.y, want.y, tolerance) << what << " at step " << step;
    EXPECT_NEAR(got.z, want.z, tolerance) << what << " at step " << step;
}

// Reads between the moves keep every cached placement in use, so a move that a child or grandchild
// misses shows up; uneven and flattened scales under rotations take the step-by-step way.
TEST_F(SceneTest, CachedWorldPlacementFollowsEveryMoveUpTheChain) {
    Scene& s = app.scene();
    // A fixed seed repeats the same moves on every run, so the step number in a failure message
    // can be reached again.
    std::mt19937 rng(11);
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<GameObject*> all;
    auto pick = [&]() { return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)]; };
    // Objects 0, 6, 12 and 18 become roots, and every other one goes under a random earlier
    // object, which gives chains of varied depth.
    for (int i = 0; i < 24; ++i) all.push_back(s.CreateObject("o", all.empty() || i % 6 == 0 ? nullptr : pick()));
    // {1, 1, 1} stands twice so that it is picked more often. {0.5f, 2, 1} is the uneven scale and
    // {0, 1, 1} the flattened one.
    const Vec3 scales[] = {{1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {0.5f, 2, 1}, {0, 1, 1}};
    for (int step = 0; step < 3000; ++step) {
        GameObject* o = pick();
        switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
            case 0: o->SetLocalPosition({real(-3, 3), real(-3, 3), real(-3, 3)}); break;
            case 1: o->SetLocalEulerAngles({real(0, 360), real(0, 360), real(0, 360)}); break;
            case 2: o->SetLocalScale(scales[rng() % 5]); break;
            case 3: {
                GameObject* to = rng() % 4 == 0 ? nullptr : pick();
                // Moves that would put an object under its own branch are skipped. The random
                // second argument lets both forms of SetParent take part.
                if (!to || !IsAncestorOrSelf(o, to)) o->SetParent(to, rng() % 2 == 0);
                break;
            }
            case 4: o->SetPosition({real(-3, 3), real(-3, 3), real(-3, 3)}); break;
            case 5: o->Translate({real(-1, 1), 0, real(-1, 1)}, rng() % 2 ? Space::Self : Space::World); break;
            // Puts the object back to an untouched local placement, so that extreme scales and
            // positions do not pile up over thousands of steps.
            default: o->SetLocalPosition({0, 0, 0}), o->SetLocalEulerAngles({}), o->SetLocalScale({1, 1, 1});
        }
        // Checks only every third step, so up to three moves build up between reads and the cache
        // has to take them all into account.
        if (step % 3 != 0) continue;
        for (GameObject* n : all) {
            // Far-off values mean an ill-posed chain (a flattened axis undone), where both ways give noise.
            const Vec3 want = ChainPoint(n->parent(), n->localPosition());
            if (want.Length() > 1e4f) continue;
            ExpectClose(n->position(), want, "position", step);
            const Vec3 probe{0.5f, -1, 2};
            ExpectClose(n->TransformPoint(probe), ChainPoint(n, probe), "TransformPoint", step);
            const Vec3 inverse = ChainInverse(n, probe);
            // The inverse can be far off even where the position is not, since dividing by small
            // scales enlarges it, so it has a limit of its own.
            if (inverse.Length() < 1e4f)
                ExpectClose(n->InverseTransformPoint(probe), inverse, "InverseTransformPoint", step);
        }
        // Stops at the first step that fails, because a wrong placement would be reported again at
        // each check that follows.
        if (HasFailure()) return;
    }
}

TEST_F(SceneTest, ActiveInHierarchyFollowsRandomSwitchesMovesCopiesAndDestroys) {
    Scene& s = app.scene();
    std::mt19937 rng(5);
    // all also keeps the destroyed objects, whose activity is still checked, while alive holds
    // those that may be picked. No Step may be called in this test: the memory of destroyed
    // objects goes at the end of a frame, and all would then hold dangling pointers.
    std::vector<GameObject*> all, alive;
    auto pick = [&]() { return alive[std::uniform_int_distribution<size_t>(0, alive.size() - 1)(rng)]; };
    for (int i = 0; i < 40; ++i) {
        GameObject* parent = alive.empty() || i % 5 == 0 ? nullptr : pick();
        all.push_back(s.CreateObject("o", parent));
        alive.push_back(all.back());
    }
    for (int step = 0; step < 2000; ++step) {
        GameObject* o = pick();
        switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
            case 0: {
                GameObject* to = rng() % 2 ? pick() : nullptr;
                // Copying branches into branches makes the scene grow fast, so no copy is made
                // while more than 150 objects live. A branch is not copied into itself either.
                if (alive.size() > 150 || (to && IsAncestorOrSelf(o, to))) break;
                GameObject* copy = s.Instantiate(*o, to);
                // The copy brings its whole branch, so its descendants are walked with a stack and
                // entered in both lists one by one.
                std::vector<GameObject*> stack{copy};
                while (!stack.empty()) {
                    GameObject* n = stack.back();
                    stack.pop_back();
                    all.push_back(n);
                    alive.push_back(n);
                    stack.insert(stack.end(), n->children().begin(), n->children().end());
                }
                break;
            }
            case 1:
                if (alive.size() > 20) {
                    s.Destroy(o);
                    // Destroying an object takes its descendants too, so the list is filtered by
                    // IsAlive instead of dropping only o.
                    std::erase_if(alive, [](GameObject* n) { return !n->IsAlive(); });
                }
                break;
            case 2:
            case 3: {
                GameObject* to = rng() % 4 == 0 ? nullptr : pick();
                if (!to || !IsAncestorOrSelf(o, to)) o->SetParent(to);
                break;
            }
            // Cases 4 to 9, six in ten, flip the object's own switch, as this is the change that
            // has to travel through the branch most often.
            default: o->SetActive(!o->activeSelf());
        }
        // Every object is compared after every step, the destroyed ones included: the reference
        // gives false for them.
        for (GameObject* n : all) ASSERT_EQ(n->activeInHierarchy(), ActiveByParents(n)) << "step " << step;
    }
}

// Switching objects during the frame's walk: one switched on behind the walk waits for the next frame,
// one ahead of it runs in this one, one switched off ahead does not run, and one switched off and on
// again runs once.
TEST_F(SceneTest, ObjectsSwitchedDuringTheUpdateWalkRunInCreationOrder) {
    // Switches off before it switches on, so an object named in both lists goes off and on again
    // within one Update.
    struct Switcher : Component {
        std::vector<Ref<GameObject>> off, on;
        void Update() override {
            g_calls->push_back("switch.Update");
            for (auto& o : off) o->SetActive(false);
            for (auto& o : on) o->SetActive(true);
        }
    };
    Switcher* sw = nullptr;
    app.LoadScene([&](Scene& s) {
        // The creation order before, x, switch, after, gone, twice decides which objects lie
        // behind the walk and which ahead of it when switch runs.
        for (const char* tag : {"before", "x"}) s.CreateObject(tag)->AddComponent<Recorder>()->tag = tag;
        sw = s.CreateObject("switch")->AddComponent<Switcher>();
        for (const char* tag : {"after", "gone", "twice"}) s.CreateObject(tag)->AddComponent<Recorder>()->tag = tag;
    });
    // Uses up the Starts and first Updates, so that only the switching shows in the calls checked
    // below.
    app.Step(0.1f);
    app.scene().Find("before")->SetActive(false);
    app.scene().Find("after")->SetActive(false);
    calls.clear();
    for (const char* name : {"gone", "twice"}) sw->off.push_back(app.scene().Find(name));
    for (const char* name : {"before", "after", "twice"}) sw->on.push_back(app.scene().Find(name));
    app.Step(0.1f);
    // before is enabled but does not update, as the walk has passed it. gone drops out, and twice
    // updates once in spite of its two switches.
    EXPECT_EQ(calls, (std::vector<std::string>{"x.Update", "switch.Update", "gone.OnDisable", "twice.OnDisable",
                                               "before.OnEnable", "after.OnEnable", "twice.OnEnable", "after.Update",
                                               "twice.Update"}));
    // With empty lists the next step switches nothing, so it shows the settled order, in which
    // before takes part again.
    sw->off.clear();
    sw->on.clear();
    calls.clear();
    app.Step(0.1f);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"before.Update", "x.Update", "switch.Update", "after.Update", "twice.Update"}));
}

// A resting component is off the walk, whatever its object does meanwhile, and back in creation
// order once woken; its routines go on.
TEST_F(SceneTest, ARestingComponentSkipsUpdatesUntilWoken) {
    // Its routine returns 0 and so is due again in each frame, while its Update takes itself off
    // the walk on the second call.
    struct Sleeper : Component {
        int updates = 0, ticks = 0;
        void Start() override {
            StartRoutine([this] { return ++ticks, 0.f; });
        }
        void Update() override {
            g_calls->push_back("sleeper.Update");
            if (++updates == 2) RestUpdates(true);
        }
    };
    Sleeper* sleeper = nullptr;
    app.LoadScene([&](Scene& s) {
        s.CreateObject("a")->AddComponent<Recorder>()->tag = "a";
        sleeper = s.CreateObject("s")->AddComponent<Sleeper>();
        s.CreateObject("b")->AddComponent<Recorder>()->tag = "b";
    });
    for (int i = 0; i < 2; ++i) app.Step(0.1f);
    // Taken once the component is resting: a higher count after two more steps shows that resting
    // stops Update but not the routine.
    const int ticks = sleeper->ticks;
    for (int i = 0; i < 2; ++i) app.Step(0.1f);
    EXPECT_EQ(sleeper->updates, 2);
    EXPECT_GT(sleeper->ticks, ticks);
    // Switching an object off and on puts its components back on the walk, but a resting one has
    // to stay off it.
    sleeper->gameObject().SetActive(false);
    sleeper->gameObject().SetActive(true);
    app.Step(0.1f);
    EXPECT_EQ(sleeper->updates, 2);
    // Clears the rest from outside the component. It returns to its place between a and b, not to
    // the end of the walk.
    sleeper->RestUpdates(false);
    calls.clear();
    app.Step(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "sleeper.Update", "b.Update"}));
}

// A query by a base class finds the derived component first in order, whichever was asked before.
TEST_F(SceneTest, ComponentQueriesByBaseClassKeepTheOrder) {
    struct Base : Component {};
    struct Derived : Base {};
    struct Other : Component {};
    GameObject* o = app.scene().CreateObject("o");
    // Stands first on the object but is no Base, so the query has to pass over it.
    o->AddComponent<Other>();
    Derived* d = o->AddComponent<Derived>();
    Base* b = o->AddComponent<Base>();
    // The second pass asks again after the other types have been asked for, so an answer
    // remembered from the first pass has to be right as well.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(o->GetComponent<Base>(), d);
        EXPECT_EQ(o->GetComponent<Derived>(), d);
        EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
        std::vector<Base*> all;
        app.scene().FindObjectsOfType(all);
        EXPECT_EQ(all, (std::vector<Base*>{d, b}));
    }
    // The query has to move on to the next matching component at once, without a frame in between.
    app.scene().Destroy(d);
    EXPECT_EQ(o->GetComponent<Base>(), b);
}

TEST_F(SceneTest, ReloadKeepsOnlyObjectsMarkedToSurvive) {
    // The builder is run again by ReloadActiveScene and captures this counter by reference, so the
    // counter has to live as long as the builder can be called.
    int builds = 0;
    app.LoadScene([&](Scene& s) {
        ++builds;
        s.CreateObject("scene object");
    });
    app.scene().CreateObject("kept")->DontDestroyOnLoad();
    app.ReloadActiveScene();
    app.Step(0.1f);
    EXPECT_EQ(builds, 2);
    EXPECT_NE(app.scene().Find("kept"), nullptr);
    // One root is the kept object and the other comes from the second build. A third would mean
    // that the first build's object had survived.
    EXPECT_EQ(app.scene().roots().size(), 2u);
}

TEST(EventTest, ListenersInOrderClearAndRemove) {
    Event<int> e;
    std::vector<int> got;
    e += [&](int v) { got.push_back(v); };
    auto h = e.AddListener([&](int v) { got.push_back(v * 10); });
    // Clears the event while it is being invoked. The listener after this one must not be called
    // any more, which is why 100 is missing from the result.
    e += [&](int) { e.Clear(); };
    e += [&](int v) { got.push_back(v * 100); };
    e.Invoke(1);
    EXPECT_EQ(got, (std::vector<int>{1, 10}));
    EXPECT_FALSE(e.HasListeners());
    e += [&](int v) { got.push_back(v); };
    auto h2 = e.AddListener([&](int v) { got.push_back(-v); });
    e.RemoveListener(h2);
    // h belongs to a listener that Clear has already removed. Taking it out again must do nothing
    // and must not hit the listener added since.
    e.RemoveListener(h);
    e.Invoke(2);
    // If h2 had not been removed, the last value would be -2.
    EXPECT_EQ(got.back(), 2);
}

// ---- managers ----

struct ManagerA : Singleton<ManagerA> {
    // Count how often each hook runs. The overrides below call the base version first, because
    // they would otherwise replace what Singleton does there.
    int inits = 0, afterInits = 0;
    void Init() override {
        Singleton::Init();
        ++inits;
    }
    void AfterInit() override {
        Singleton::AfterInit();
        ++afterInits;
    }
};
// A second type, to show that quitting one manager leaves the state of the others alone.
struct ManagerB : Singleton<ManagerB> {};

// Manager state is static and outlives the fixture, so it is reset on both sides of each test:
// before, against leftovers of other tests, and after, so that no entry points into an app that is
// gone.
class ManagerTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ManagerStatics::ResetAll();
    }
    void TearDown() override {
        ManagerStatics::ResetAll();
        SceneTest::TearDown();
    }
};

TEST_F(ManagerTest, FirstAccessCreatesOneHolderAndRegistersOnce) {
    app.LoadScene([](Scene&) {});
    // The scene has no ManagerA, so this first access creates an object for it, named after the
    // type and kept when scenes are loaded. Init has already run when the call returns.
    ManagerA* a = ManagerA::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(a->gameObject().name(), "ManagerA (Singleton)");
    EXPECT_TRUE(a->gameObject().keptOnLoad());
    EXPECT_EQ(ManagerA::Instance(), a);
    EXPECT_EQ(ManagerA::_allMangers.size(), 1u);
    app.Step(0.1f);
    EXPECT_EQ(a->afterInits, 1);
}

TEST_F(ManagerTest, QuitRefusesOnlyThatTypeWithTheWarning) {
    app.LoadScene([](Scene& s) {
        s.CreateObject("a")->AddComponent<ManagerA>();
        s.CreateObject("b")->AddComponent<ManagerB>();
    });
    ASSERT_NE(ManagerA::Instance(), nullptr);
    // Called by hand, as the app would do on quitting. From here on Instance returns null for this
    // type.
    ManagerA::Instance()->OnApplicationQuit();
    // Leaves only the lines written by the accesses below.
    Log::ClearRecent();
    EXPECT_EQ(ManagerA::Instance(), nullptr);
    EXPECT_EQ(ManagerA::Instance(), nullptr);
    EXPECT_NE(ManagerB::Instance(), nullptr);
    auto lines = Log::Recent();
    // Two refused accesses give two warnings, one each, and the access to ManagerB adds none.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "[Singleton] Instance 'ManagerA' already destroyed. Returning null.");
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
}

// The debug panel's ring keeps the newest lines, oldest first, however often it has wrapped.
TEST(LogTest, RingKeepsTheNewestLinesInOrder) {
    // Keeps the lines below Error from being printed during the loop. The ring still receives
    // them, as the count further down shows.
    Log::SetPrintLevel(LogLevel::Error);
    Log::ClearRecent();
    for (int i = 0; i < 450; ++i) Log::Write(i % 2 ? LogLevel::Info : LogLevel::Warning, "line " + std::to_string(i));
    Log::SetPrintLevel(LogLevel::Info);
    const std::vector<LogLine> lines = Log::Recent();
    ASSERT_EQ(lines.size(), 200u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, "line " + std::to_string(250 + i));
        EXPECT_EQ(lines[i].level, (250 + i) % 2 ? LogLevel::Info : LogLevel::Warning);
    }
    // Clearing in the middle of a wrapped ring must also reset where reading begins, or the next
    // line would not come out first.
    Log::ClearRecent();
    Log::Info("after");
    ASSERT_EQ(Log::Recent().size(), 1u);
    EXPECT_EQ(Log::Recent()[0].text, "after");
}

TEST_F(ManagerTest, SceneReloadFindsTheNewManagerAndKeepsTheOldEntry) {
    // This manager is placed by the scene itself, so unlike one created on demand it is not kept
    // on load and goes when the scene is reloaded.
    app.LoadScene([](Scene& s) { s.CreateObject("a")->AddComponent<ManagerA>(); });
    Ref<ManagerA> first = ManagerA::Instance();
    EXPECT_FALSE(first->gameObject().keptOnLoad());
    app.ReloadActiveScene();
    app.Step(0.1f);
    EXPECT_FALSE(first);
    // The old instance is gone, so the access looks again and finds the manager that the second
    // build made.
    ManagerA* second = ManagerA::Instance();
    ASSERT_NE(second, nullptr);
    // Registering adds to the end and does not remove dead references, so code that walks the list
    // has to check each entry.
    ASSERT_EQ(ManagerA::_allMangers.size(), 2u);
    EXPECT_FALSE(ManagerA::_allMangers[0]);
    EXPECT_TRUE(ManagerA::_allMangers[1]);
}

TEST_F(ManagerTest, DestroyAllManagersEmptiesAndSearchesAgain) {
    app.LoadScene([](Scene& s) { s.CreateObject("a")->AddComponent<ManagerA>(); });
    ManagerA::DestroyAllManagers();  // nothing registered yet
    // This access registers the manager, which is what allows the next DestroyAllManagers to reach
    // it.
    Ref<ManagerA> a = ManagerA::Instance();
    ManagerA::DestroyAllManagers();
    EXPECT_FALSE(a);
    EXPECT_TRUE(ManagerA::_allMangers.empty());
    EXPECT_NE(app.scene().Find("a"), nullptr);  // only the component goes
    // Object a has lost its component, so no manager is left in the scene and a new holder is
    // created instead of using a again.
    ManagerA* b = ManagerA::Instance();
    EXPECT_EQ(b->gameObject().name(), "ManagerA (Singleton)");
}

}  // namespace
