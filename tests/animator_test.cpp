#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "Engine/Animator.h"
#include "Engine/Log.h"
#include "Engine/ParticleSystem.h"
#include "tests/TestApp.h"

namespace {

struct Listener : Component {
    int releases = 0, ticks = 0;
    bool CallByName(std::string_view m) override {
        if (m == "Release") return ++releases, true;
        if (m == "Tick") return ++ticks, true;
        return false;
    }
};

// idle <-> throw on "play" (back at the clip's end); idle <-> run while "run"; a looping "spin".
std::vector<AnimState> Controller() {
    AnimState idle{"idle", {"idle", 1, true, {}, {}}, {}};
    idle.transitions.push_back({"throw", "play", "", true, false});
    idle.transitions.push_back({"run", "", "run", true, false});
    idle.transitions.push_back({"spin", "spin", "", true, false});

    AnimState throwing{"throw", {"throw", 1, false, {}, {}}, {}};
    AnimTrack arm;
    arm.property = AnimTrack::Property::EulerAngles;
    arm.path = "Arm";
    arm.keys = {{0, {0, 0, 0}}, {0.5f, {0, 0, 90}}, {1, {0, 0, 0}}};
    throwing.clip.tracks.push_back(arm);
    throwing.clip.events.push_back({0.6f, "Release"});
    throwing.transitions.push_back({"idle", "", "", true, true});

    AnimState run{"run", {"run", 0.5f, true, {}, {}}, {}};
    run.transitions.push_back({"idle", "", "run", false, false});

    AnimState spin{"spin", {"spin", 0.25f, true, {}, {}}, {}};
    spin.clip.events.push_back({0.1f, "Tick"});
    return {idle, throwing, run, spin};
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.LoadScene([this](Scene& s) {
            GameObject* o = s.CreateObject("Fan");
            s.CreateObject("Arm", o);
            anim = o->AddComponent<Animator>();
            anim->states = Controller();
            listener = o->AddComponent<Listener>();
        });
        Step(0);
    }
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) app.Step(dt);
    }
    float ArmZ() { return app.scene().Find("Fan/Arm")->localEulerAngles().z; }

    TestApp t;
    App& app = t.app;
    Animator* anim = nullptr;
    Listener* listener = nullptr;
};

TEST_F(AnimatorTest, TriggerPlaysTheClipOnceWithItsEventAndReturnsAtTheEnd) {
    EXPECT_EQ(anim->CurrentState(), "idle");
    anim->SetTrigger("play");
    Step(0.25f);
    EXPECT_EQ(anim->CurrentState(), "throw");
    EXPECT_NEAR(ArmZ(), 45, 0.01);  // keys interpolate linearly
    Step(0.25f);
    EXPECT_NEAR(ArmZ(), 90, 0.01);
    EXPECT_EQ(listener->releases, 0);
    Step(0.25f);
    EXPECT_EQ(listener->releases, 1);
    Step(0.25f, 3);
    EXPECT_EQ(anim->CurrentState(), "idle");
    EXPECT_EQ(listener->releases, 1);
    EXPECT_EQ(anim->TriggerCount("play"), 1);
}

TEST_F(AnimatorTest, EventsFireOnceEvenWhenOneFrameSkipsPastThem) {
    anim->SetTrigger("play");
    Step(5.f);  // the whole clip in one frame
    EXPECT_EQ(listener->releases, 1);
    EXPECT_EQ(anim->CurrentState(), "idle");

    // A looping clip fires once per pass, however the frames cut it.
    anim->SetTrigger("spin");
    Step(0.05f);     // enters at 0, now at 0.05
    Step(0.1f, 10);  // 1.0 s: four passes past 0.1
    EXPECT_EQ(listener->ticks, 4);
    Step(0.5f);
    EXPECT_EQ(listener->ticks, 6);
}

TEST_F(AnimatorTest, TriggersWaitUntilATransitionTakesThem) {
    anim->SetBool("run", true);
    Step(0.1f);
    EXPECT_EQ(anim->CurrentState(), "run");
    anim->SetTrigger("play");  // the running state does not take it
    Step(0.1f, 5);
    EXPECT_EQ(anim->CurrentState(), "run");
    anim->SetBool("run", false);
    Step(0.1f);
    EXPECT_EQ(anim->CurrentState(), "idle");
    Step(0.1f);
    EXPECT_EQ(anim->CurrentState(), "throw");  // the waiting trigger, used up now
    Step(0.1f, 20);
    EXPECT_EQ(anim->CurrentState(), "idle");
}

TEST_F(AnimatorTest, SpeedScalesPlaybackAndReEnablingStartsAfresh) {
    anim->SetSpeed(2);
    anim->SetTrigger("play");
    Step(0.125f);
    EXPECT_NEAR(ArmZ(), 45, 0.01);
    Step(0.2f);
    EXPECT_EQ(listener->releases, 1);  // 0.65 s of clip time
    anim->SetTrigger("play");
    anim->gameObject().SetActive(false);
    anim->gameObject().SetActive(true);
    EXPECT_EQ(anim->CurrentState(), "idle");
    Step(0.1f, 3);
    EXPECT_EQ(anim->CurrentState(), "idle");
}

// A track whose keys all agree holds its pose every frame, as a moving one does, even when something
// else turned the node meanwhile.
TEST_F(AnimatorTest, ConstantTracksHoldTheirPose) {
    GameObject* o = app.scene().CreateObject("Waver");
    GameObject* arm = app.scene().CreateObject("Arm", o);
    Animator* waver = o->AddComponent<Animator>();
    AnimState hold{"hold", {"hold", 1, true, {}, {}}, {}};
    hold.clip.tracks.push_back({AnimTrack::Property::EulerAngles, "Arm", {{0, {70, 0, 0}}, {1, {70, 0, 0}}}});
    hold.clip.tracks.push_back({AnimTrack::Property::Position, "", {{0, {0, 0, 0}}, {1, {0, 2, 0}}}});
    waver->states = {hold};
    waver->OnEnable();
    for (int frame = 0; frame < 3; ++frame) {
        arm->SetLocalEulerAngles({0, 0, 45});
        Step(0.25f);
        EXPECT_NEAR(arm->localEulerAngles().x, 70, 1e-3);
        EXPECT_NEAR(arm->localEulerAngles().z, 0, 1e-3);
        EXPECT_NEAR(o->localPosition().y, 0.5f * (frame + 1), 1e-5);
    }
}

// The plain reading of a track: the first key at or after t, interpolated from the one before.
Vec3 PlainSample(const std::vector<AnimKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const float span = keys[i].time - keys[i - 1].time;
    const float f = span > 0 ? (t - keys[i - 1].time) / span : 1.f;
    return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * f;
}

bool SameBits(Quat a, Quat b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sampling resumes from the last key and turns only the axes that move, yet every pose is bit for bit
// the plain interpolation turned by Quat::Euler: through loops that wrap, keys sharing a time, held
// angles of 30, 0 and -0, and a restart.
TEST_F(AnimatorTest, PosesAreThePlainInterpolationBitForBit) {
    GameObject* o = app.scene().CreateObject("Juggler");
    GameObject* arm = app.scene().CreateObject("Arm", o);
    Animator* a = o->AddComponent<Animator>();
    const std::vector<AnimKey> turn{{0, {10, 30, -0.f}},
                                    {0.3f, {-130, 30, -0.f}},
                                    {0.3f, {-40, 30, -0.f}},
                                    {0.7f, {60, 30, -0.f}},
                                    {1.1f, {10, 30, -0.f}}};
    const std::vector<AnimKey> move{{0.1f, {0, 1.5f, 0}}, {0.6f, {0, 1.55f, 0.2f}}, {1.f, {0, 1.5f, 0}}};
    AnimState loop{"loop", {"loop", 1.2f, true, {}, {}}, {}};
    loop.clip.tracks.push_back({AnimTrack::Property::EulerAngles, "Arm", turn});
    loop.clip.tracks.push_back({AnimTrack::Property::Position, "", move});
    a->states = {loop};
    a->OnEnable();
    const float steps[] = {0.05f, 0.3f, 0.01f, 0.5f, 0.2f, 0.9f, 0.02f, 0.33f, 1.7f, 0.07f};
    for (int round = 0; round < 3; ++round) {
        for (float dt : steps) {
            Step(dt);
            const float t = a->StateTime();
            EXPECT_TRUE(SameBits(arm->localRotation(), Quat::Euler(PlainSample(turn, t)))) << "at " << t;
            EXPECT_TRUE(SameBits(o->localPosition(), PlainSample(move, t))) << "at " << t;
        }
        o->SetActive(false);
        o->SetActive(true);
    }
}

// An event fires in the step that starts at its time, not in the one that ends there, however the
// steps are cut.
TEST_F(AnimatorTest, AnEventOnAStepBoundaryFiresInTheStepThatStartsThere) {
    GameObject* o = app.scene().CreateObject("Clock");
    Listener* l = o->AddComponent<Listener>();
    Animator* a = o->AddComponent<Animator>();
    AnimState tick{"tick", {"tick", 1, true, {}, {}}, {}};
    tick.clip.events.push_back({0.5f, "Tick"});
    a->states = {tick};
    a->OnEnable();
    const struct {
        float dt;
        int ticks;
    } steps[] = {{0.25f, 0}, {0.25f, 0}, {0.25f, 1}, {0.25f, 1}, {0.5f, 1}, {0.25f, 2}, {1.f, 3}};
    for (const auto& s : steps) {
        Step(s.dt);
        EXPECT_EQ(l->ticks, s.ticks) << "at " << a->StateTime();
    }
}

// A node destroyed under a running animator is left alone from then on; the other tracks go on.
TEST_F(AnimatorTest, ADestroyedNodeIsNoLongerWritten) {
    GameObject* o = app.scene().CreateObject("Waver");
    GameObject* arm = app.scene().CreateObject("Arm", o);
    GameObject* head = app.scene().CreateObject("Head", o);
    Animator* a = o->AddComponent<Animator>();
    AnimState wave{"wave", {"wave", 1, true, {}, {}}, {}};
    wave.clip.tracks.push_back({AnimTrack::Property::EulerAngles, "Arm", {{0, {0, 0, 0}}, {1, {90, 0, 0}}}});
    wave.clip.tracks.push_back({AnimTrack::Property::Position, "Head", {{0, {0, 0, 0}}, {1, {0, 1, 0}}}});
    a->states = {wave};
    a->OnEnable();
    Step(0.25f);
    app.scene().Destroy(arm);
    for (int frame = 2; frame <= 3; ++frame) {
        Step(0.25f);
        EXPECT_NEAR(head->localPosition().y, 0.25f * frame, 1e-5);
    }
    EXPECT_EQ(o->childCount(), 1u);
}

// A turn about x alone, as every turning part of the game does, is Quat::Euler's bit for bit too:
// through 0, whole and half turns, the smallest and largest angles and every sign between.
TEST_F(AnimatorTest, TurnsAboutXAloneAreEulersBitForBit) {
    GameObject* o = app.scene().CreateObject("Wheel");
    Animator* a = o->AddComponent<Animator>();
    const std::vector<AnimKey> roll{{0, {0, 0, 0}},          {0.1f, {-0.f, 0, 0}},   {0.2f, {180, 0, 0}},
                                    {0.3f, {-360, 0, 0}},    {0.4f, {1e-40f, 0, 0}}, {0.5f, {-1e-3f, 0, 0}},
                                    {0.6f, {3e38f, 0, 0}},   {0.7f, {-2e7f, 0, 0}},  {0.8f, {90, 0, 0}},
                                    {0.9f, {-1e-30f, 0, 0}}, {1, {720, 0, 0}}};
    AnimState spin{"spin", {"spin", 1.05f, true, {}, {}}, {}};
    spin.clip.tracks.push_back({AnimTrack::Property::EulerAngles, "", roll});
    a->states = {spin};
    a->OnEnable();
    for (int i = 0; i < 3000; ++i) {
        Step(i % 7 == 0 ? 0.05f : 0.00037f);
        const float t = a->StateTime();
        ASSERT_TRUE(SameBits(o->localRotation(), Quat::Euler(PlainSample(roll, t)))) << "at " << t;
    }
}

// Sets the animator's parameters on given frames, from before it or after it in the update walk.
struct Poker : Component {
    Ref<Animator> target;
    std::vector<std::pair<long long, std::function<void(Animator&)>>> script;
    void Update() override {
        for (auto& [at, poke] : script)
            if (at == app().time().frameCount) poke(*target);
    }
};

// A fan's controller: a bobbing head and a held arm while idle, a throw on "play" that ends back in
// idle, and a "wait" that holds still. The twin has an event past its idle clip's end that never
// fires, which keeps it in the walk every frame: both must pose their nodes the same, bit for bit.
std::vector<AnimState> Bobbing(bool twin) {
    AnimState idle{"idle", {"idle", 1.2f, true, {}, {}}, {}};
    idle.clip.tracks.push_back({AnimTrack::Property::EulerAngles, "Arm", {{0, {70, 0, 0}}}});
    idle.clip.tracks.push_back(
        {AnimTrack::Property::Position, "Head", {{0, {0, 1.5f, 0}}, {0.6f, {0, 1.55f, 0}}, {1.2f, {0, 1.5f, 0}}}});
    if (twin) idle.clip.events.push_back({99, "Never"});
    idle.transitions.push_back({"throw", "play", "", true, false});
    idle.transitions.push_back({"wait", "", "wait", true, false});
    AnimState throwing{"throw", {"throw", 0.7f, false, {}, {}}, {}};
    throwing.clip.tracks.push_back(
        {AnimTrack::Property::EulerAngles, "Arm", {{0, {70, 0, 0}}, {0.3f, {-130, 0, 0}}, {0.7f, {60, 0, 0}}}});
    throwing.transitions.push_back({"idle", "", "", true, true});
    AnimState wait{"wait", {"wait", 1, true, {}, {}}, {}};
    wait.clip.tracks.push_back({AnimTrack::Property::Position, "Head", {{0, {0, 1.4f, 0}}}});
    if (twin) wait.clip.events.push_back({99, "Never"});
    wait.transitions.push_back({"idle", "", "wait", false, false});
    return {idle, throwing, wait};
}

TEST_F(AnimatorTest, AnAnimatorAtRestPosesAsOneVisitedEveryFrame) {
    struct Fan {
        GameObject* root;
        Animator* animator;
        Poker *before, *after;
    };
    auto make = [&](bool twin) {
        Fan f;
        f.root = app.scene().CreateObject(twin ? "Twin" : "Fan");
        for (const char* part : {"Arm", "Head"}) app.scene().CreateObject(part, f.root);
        f.before = f.root->AddComponent<Poker>();
        f.animator = f.root->AddComponent<Animator>();
        f.animator->states = Bobbing(twin);
        f.after = f.root->AddComponent<Poker>();
        f.before->target = f.after->target = f.animator;
        f.animator->OnEnable();
        return f;
    };
    Fan fans[2] = {make(false), make(true)};
    for (Fan& f : fans) {
        f.before->script = {{30, [](Animator& a) { a.SetTrigger("play"); }},
                            {90, [](Animator& a) { a.SetBool("wait", true); }},
                            {150, [](Animator& a) { a.SetBool("wait", false); }},
                            {200, [](Animator& a) { a.SetSpeed(1.7f); }}};
        f.after->script = {{120, [](Animator& a) { a.SetBool("wait", false); }},
                           {160, [](Animator& a) { a.SetTrigger("play"); }},
                           {240, [](Animator& a) { a.gameObject().SetActive(false); }},
                           {260, [](Animator& a) { a.SetBool("wait", true); }},
                           {262, [](Animator& a) { a.SetBool("wait", false); }}};
    }
    bool rested = false, stood = false;
    for (int frame = 1; frame <= 320; ++frame) {
        Step(1.f / 60);
        rested = rested || fans[0].animator->atRest();
        stood = stood || (fans[0].animator->atRest() && fans[0].animator->CurrentState() == "wait");
        EXPECT_FALSE(fans[1].animator->atRest());
        if (frame == 242)
            for (Fan& f : fans) f.root->SetActive(true);
        ASSERT_EQ(fans[0].animator->CurrentState(), fans[1].animator->CurrentState()) << "frame " << frame;
        for (const char* part : {"Arm", "Head"}) {
            const GameObject* a = fans[0].root->Find(part);
            const GameObject* b = fans[1].root->Find(part);
            ASSERT_TRUE(SameBits(a->localRotation(), b->localRotation())) << part << " at frame " << frame;
            ASSERT_TRUE(SameBits(a->localPosition(), b->localPosition())) << part << " at frame " << frame;
        }
    }
    EXPECT_TRUE(rested);
    EXPECT_TRUE(stood);
    EXPECT_EQ(app.poses().size(), 1u);
}

// Resting bobs stepped so that their times land on the keys exactly, and keys that start late, end
// early or after the clip, sit at -0 or move sideways, and a speed too small to move: each poses as its twin in the
// walk does, bit for bit.
TEST_F(AnimatorTest, ARestingBobPosesAsOneVisitedEveryFrameOnItsKeys) {
    using Keys = std::vector<AnimKey>;
    const struct {
        float length;
        Keys head;
        float step;
        float speed = 1;  // the least there is: its steps come to +0
    } cases[] = {
        {1.2f, {{0, {0, 1.5f, 0}}, {0.6f, {0, 1.55f, 0}}, {1.2f, {0, 1.5f, 0}}}, 0.3f},
        {1.2f, {{0, {0, 1.5f, 0}}, {0.6f, {0, 1.55f, 0}}, {1.2f, {0, 1.5f, 0}}}, 0.15f},
        {1, {{0.25f, {0, 1, 0}}, {0.5f, {0, 2, 0}}, {0.5f, {0, 3, 0}}, {0.75f, {0, 1, 0}}}, 0.125f},
        {1, {{0.25f, {0, 1, 0}}, {0.5f, {0, 2, 0}}, {0.75f, {0, 1, 0}}}, 0.1f},
        {0.8f, {{0, {0, 1, 0}}, {1, {0, 2, 0}}}, 0.125f},
        {1, {{0, {0, -0.f, 0}}, {0.5f, {0, 2, 0}}, {1, {0, -0.f, 0}}}, 0.125f},
        {1, {{0, {0, -0.f, 0}}, {0.5f, {0, 2, 0}}, {1, {0, -0.f, 0}}}, 0.125f, 1e-45f},
        {1, {{0, {-0.f, 1, 0}}, {0.5f, {-0.f, 2, 0}}, {1, {-0.f, 1, 0}}}, 0.125f},
        {1, {{0, {0, 1, 0}}, {0.5f, {1, 2, 0}}, {1, {0, 1, 0}}}, 0.125f},
    };
    for (const auto& c : cases) {
        GameObject* roots[2];
        Animator* animators[2];
        for (int twin = 0; twin < 2; ++twin) {
            roots[twin] = app.scene().CreateObject(twin ? "Twin" : "Bob");
            for (const char* part : {"Arm", "Head"}) app.scene().CreateObject(part, roots[twin]);
            AnimState idle{"idle", {"idle", c.length, true, {}, {}}, {}};
            idle.clip.tracks.push_back({AnimTrack::Property::EulerAngles, "Arm", {{0, {70, 0, 0}}}});
            idle.clip.tracks.push_back({AnimTrack::Property::Position, "Head", c.head});
            if (twin) idle.clip.events.push_back({99, "Never"});
            animators[twin] = roots[twin]->AddComponent<Animator>();
            animators[twin]->states = {idle};
            animators[twin]->SetSpeed(c.speed);
            animators[twin]->OnEnable();
        }
        for (int frame = 1; frame <= 40; ++frame) {
            Step(c.step);
            ASSERT_TRUE(animators[0]->atRest());
            ASSERT_EQ(animators[0]->StateTime(), animators[1]->StateTime()) << "frame " << frame;
            for (const char* part : {"Arm", "Head"}) {
                const GameObject* a = roots[0]->Find(part);
                const GameObject* b = roots[1]->Find(part);
                ASSERT_TRUE(SameBits(a->localRotation(), b->localRotation())) << part << " at frame " << frame;
                ASSERT_TRUE(SameBits(a->localPosition(), b->localPosition()))
                    << part << " at frame " << frame << " step " << c.step;
            }
        }
        for (GameObject* root : roots) app.scene().Destroy(root);
    }
}

// A buy button's feedback: an idle clip of no length, which rests once played, and a pop on a trigger
// that ends back in it. The twin's idle has an event, which keeps it in the walk.
TEST_F(AnimatorTest, AClipOfNoLengthRestsAndPosesAsOneVisitedEveryFrame) {
    auto make = [&](bool twin) {
        GameObject* root = app.scene().CreateObject(twin ? "TwinButton" : "Button");
        Animator* a = root->AddComponent<Animator>();
        AnimState idle{"idle", {"idle", 0, false, {{AnimTrack::Property::Scale, "", {{0, {1, 1, 1}}}}}, {}}, {}};
        if (twin) idle.clip.events.push_back({99, "Never"});
        idle.transitions.push_back({"pop", "pop", "", true, false});
        AnimState pop{"pop",
                      {"pop",
                       0.5f,
                       false,
                       {{AnimTrack::Property::Scale, "", {{0, {0.5f, 0.5f, 1}}, {0.5f, {1.2f, 1.2f, 1}}}}},
                       {}},
                      {}};
        pop.transitions.push_back({"idle", "", "", true, true});
        a->states = {idle, pop};
        a->OnEnable();
        return a;
    };
    Animator* animators[2] = {make(false), make(true)};
    bool rested = false;
    for (int frame = 1; frame <= 120; ++frame) {
        if (frame == 20 || frame == 70)
            for (Animator* a : animators) a->SetTrigger("pop");
        Step(1.f / 60);
        rested = rested || animators[0]->atRest();
        EXPECT_FALSE(animators[1]->atRest());
        ASSERT_EQ(animators[0]->CurrentState(), animators[1]->CurrentState()) << "frame " << frame;
        ASSERT_TRUE(SameBits(animators[0]->gameObject().localScale(), animators[1]->gameObject().localScale()))
            << "frame " << frame;
    }
    EXPECT_TRUE(rested);
    EXPECT_TRUE(animators[0]->atRest());
    EXPECT_EQ(animators[0]->CurrentState(), "idle");
}

TEST_F(AnimatorTest, KeysOutOfOrderAreRefusedWhenBound) {
    for (float bad : {0.1f, std::nanf("")}) {
        GameObject* o = app.scene().CreateObject("Unordered");
        AnimState s{"s", {"s", 1, true, {}, {}}, {}};
        s.clip.tracks.push_back({AnimTrack::Property::Position, "", {{0.5f, {}}, {bad, {}}, {1, {}}}});
        Animator* a = o->AddComponent<Animator>();
        a->states = {s};
        EXPECT_THROW(a->OnEnable(), std::logic_error) << bad;
    }
    Step(0.1f, 2);  // and they stay still rather than play half bound
}

TEST_F(AnimatorTest, ABrokenControllerIsReportedByName) {
    Log::ClearRecent();
    std::vector<AnimState> states = Controller();
    states[0].transitions[0].to = "nowhere";
    GameObject* tpl = app.templates().CreateObject("BrokenTpl");
    tpl->AddComponent<Animator>()->states = states;
    app.scene().Instantiate(*tpl, nullptr);
    bool reported = false;
    for (const LogLine& l : Log::Recent()) reported = reported || l.text.find("nowhere") != std::string::npos;
    EXPECT_TRUE(reported);
}

// Copies share their states until one is changed; the change is that animator's alone.
TEST_F(AnimatorTest, CopiesShareTheirStatesAndAChangeIsTheirOwn) {
    GameObject* tpl = app.templates().CreateObject("SharedTpl");
    app.templates().CreateObject("Arm", tpl);
    Animator* original = tpl->AddComponent<Animator>();
    original->states = Controller();
    Animator* a = app.scene().Instantiate(*tpl, nullptr)->GetComponent<Animator>();
    Animator* b = app.scene().Instantiate(*tpl, nullptr)->GetComponent<Animator>();
    EXPECT_EQ(&a->states.all(), &original->states.all());
    EXPECT_EQ(&b->states.all(), &original->states.all());
    a->states.Edit()[0].name = "renamed";
    EXPECT_EQ(a->states[0].name, "renamed");
    EXPECT_EQ(b->states[0].name, "idle");
    EXPECT_EQ(original->states[0].name, "idle");
    EXPECT_EQ(b->states.size(), 4u);
}

TEST(ParticleTest, BurstsRateEmissionAndCapacity) {
    TestApp t;
    App& app = t.app;
    ParticleSystem* ps = nullptr;
    app.LoadScene([&](Scene& s) {
        ps = s.CreateObject("Fx")->AddComponent<ParticleSystem>();
        ps->maxParticles = 10;
        ps->rate = 20;
        ps->burst = 4;
        ps->lifetime = 1;
        ps->loop = true;
    });
    app.Step(0.f);
    EXPECT_TRUE(ps->particles().empty());
    ps->Play();
    EXPECT_EQ(ps->particles().size(), 4u);
    app.Step(0.1f);  // two more
    EXPECT_EQ(ps->particles().size(), 6u);
    const Particle* storage = ps->particles().data();
    app.Step(0.5f);  // would be 16: capped
    EXPECT_EQ(ps->particles().size(), 10u);
    EXPECT_EQ(ps->particles().data(), storage);  // never reallocated
    ps->emission.enabled = false;
    app.Step(0.5f);
    app.Step(0.5f);
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_TRUE(ps->isPlaying());
    ps->emission.enabled = true;
    app.Step(0.1f);
    EXPECT_EQ(ps->particles().size(), 2u);
    ps->Stop();
    app.Step(0.1f);
    EXPECT_EQ(ps->particles().size(), 2u);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->PlayCount(), 1);
    // Stopped and emptied, it waits; a Play brings back both the burst and the rate.
    app.Step(1.f);
    app.Step(1.f);
    EXPECT_TRUE(ps->particles().empty());
    ps->Play();
    EXPECT_EQ(ps->particles().size(), 4u);
    app.Step(0.1f);
    EXPECT_EQ(ps->particles().size(), 6u);
}

// Where nobody looks, a system makes no particles but still plays for as long as it would.
TEST(ParticleTest, UnseenItMakesNoParticlesAndStillStopsOnTime) {
    AppOptions options = TestApp::Defaults();
    options.looks = false;
    TestApp t({}, options);
    ParticleSystem* ps = nullptr;
    t.app.LoadScene([&](Scene& s) {
        ps = s.CreateObject("Fx")->AddComponent<ParticleSystem>();
        ps->burst = 4;
        ps->duration = 0.5f;
    });
    t.app.Step(0.f);
    ps->Play();
    t.app.Step(0.25f);
    EXPECT_TRUE(ps->particles().empty());
    EXPECT_TRUE(ps->isPlaying());
    t.app.Step(0.25f);
    EXPECT_FALSE(ps->isPlaying());
    t.app.Step(0.25f);
    ps->Play();  // a system at rest plays again
    t.app.Step(0.25f);
    EXPECT_TRUE(ps->isPlaying());
    t.app.Step(0.25f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->particles().empty());
}

}  // namespace
