#include <gtest/gtest.h>

#include "Engine/ObjectPool.h"
#include "tests/TestApp.h"

namespace {

// Counts its own calls, so a test can see whether an instance woke or went on running.
struct Ticks : Component {
    int updates = 0, enables = 0;
    void OnEnable() override { ++enables; }
    void Update() override { ++updates; }
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Templates are inactive in the store's sense: they never wake, whatever their flag.
        ball = app.templates().CreateObject("Ball");
        ball->SetLocalPosition({0, 2, 0});
        ball->AddComponent<Ticks>();
        box = app.templates().CreateObject("Box");
        app.LoadScene([this](Scene& s) {
            GameObject* node = s.CreateObject("Pool");
            pool = node->AddComponent<ObjectPool>();
            // The list is filled while the scene is being built, before the first step. The box
            // has no entry, so the first one has to be made on demand.
            pool->prewarm.push_back({ball, 3});
            parent = s.CreateObject("Parent");
            parent->SetLocalPosition({5, 0, 0});
        });
        app.Step(1.f / 60);
    }
    // Must stay above app: members are initialised in order of declaration, and app refers into t.
    TestApp t;
    App& app = t.app;
    GameObject* ball = nullptr;
    GameObject* box = nullptr;
    ObjectPool* pool = nullptr;
    GameObject* parent = nullptr;
};

TEST_F(PoolTest, PrewarmedInstancesAreIdleAndReusedBeforeAnyNewOne) {
    EXPECT_EQ(pool->IdleCount(), 3);
    EXPECT_EQ(pool->ActiveCount(), 0);
    // A copy, because Spawn moves the instances to another parent and so changes the pool's own
    // list of children.
    std::vector<GameObject*> idle(pool->gameObject().children().begin(), pool->gameObject().children().end());
    for (GameObject* o : idle) EXPECT_FALSE(o->activeSelf());

    std::vector<GameObject*> spawned;
    for (int i = 0; i < 3; ++i) spawned.push_back(pool->Spawn(*ball, parent));
    for (GameObject* o : spawned) EXPECT_NE(std::find(idle.begin(), idle.end(), o), idle.end());
    EXPECT_EQ(pool->IdleCount(), 0);

    GameObject* fourth = pool->Spawn(*ball, parent);
    EXPECT_EQ(std::find(idle.begin(), idle.end(), fourth), idle.end());
    EXPECT_EQ(pool->ActiveCount(), 4);
}

// A parent's list of children that grew one step at a time would reallocate mid-play, whenever more
// instances than ever before stood under it.
// Which instance comes back is part of a seeded run: the first made of those idle, whatever order
// they were despawned in.
TEST_F(PoolTest, TheFirstMadeOfTheIdleInstancesComesBackFirst) {
    GameObject* made[3];
    for (GameObject*& o : made) o = pool->Spawn(*ball, parent);
    pool->Despawn(*made[2]);
    pool->Despawn(*made[0]);
    EXPECT_EQ(pool->Spawn(*ball, parent), made[0]);
    EXPECT_EQ(pool->Spawn(*ball, parent), made[2]);
    // A destroyed one's place goes to the next new instance, which then comes back before a later one.
    app.scene().Destroy(made[1]);
    GameObject* fresh = pool->Spawn(*ball, parent);
    GameObject* later = pool->Spawn(*ball, parent);
    pool->Despawn(*later);
    pool->Despawn(*fresh);
    EXPECT_EQ(pool->Spawn(*ball, parent), fresh);
    EXPECT_EQ(pool->ActiveCount(), 3);
    EXPECT_EQ(pool->IdleCount(), 1);
}

// A parent's list of children that grew one step at a time would reallocate mid-play, whenever more
// instances than ever before stood under it.
TEST_F(PoolTest, TheFirstSpawnUnderAParentMakesRoomThereForTheWholePool) {
    pool->Spawn(*ball, parent);
    const size_t room = parent->children().capacity();
    EXPECT_GE(room, 3u);
    for (int i = 0; i < 2; ++i) pool->Spawn(*ball, parent);
    EXPECT_EQ(parent->children().capacity(), room);
}

TEST_F(PoolTest, SpawnGivesAnActiveInstanceUnderTheParentAtTheOriginalsPlacement) {
    ball->SetActive(false);  // an inactive original still spawns active instances
    GameObject* a = pool->Spawn(*ball, parent);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(a->localPosition(), (Vec3{0, 2, 0}));

    // Moved away on purpose, so the second spawn shows that the original's placement is applied
    // again.
    a->SetLocalPosition({9, 9, 9});
    pool->Despawn(*a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->parent(), &pool->gameObject());
    // Two other balls are idle too, yet the one returned last comes back. A null parent leaves it
    // without one.
    EXPECT_EQ(pool->Spawn(*ball, nullptr), a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->localPosition(), (Vec3{0, 2, 0}));
    EXPECT_EQ(a->GetComponent<Ticks>()->enables, 2);  // woke once per spawn
}

TEST_F(PoolTest, DespawnedInstancesStopUpdatingAndOthersTemplatesAreNotMixed) {
    GameObject* a = pool->Spawn(*ball, parent);
    app.Step(1.f / 60);
    app.Step(1.f / 60);
    Ticks* ticks = a->GetComponent<Ticks>();
    const int before = ticks->updates;
    EXPECT_GT(before, 0);
    GameObject* elsewhere = app.scene().CreateObject("Elsewhere");
    pool->Despawn(*a, elsewhere);
    EXPECT_EQ(a->parent(), elsewhere);
    for (int i = 0; i < 10; ++i) app.Step(1.f / 60);
    EXPECT_EQ(ticks->updates, before);

    GameObject* b = pool->Spawn(*box, parent);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->name(), "Box");
}

TEST_F(PoolTest, ForeignAndRepeatedDespawnsChangeNothing) {
    GameObject* a = pool->Spawn(*ball, parent);
    // Shares the parent with a pooled instance, so the parent cannot be what tells them apart.
    GameObject* stranger = app.scene().CreateObject("Stranger", parent);
    pool->Despawn(*stranger);
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_EQ(stranger->parent(), parent);
    pool->Despawn(*a);
    // Counted twice, the ball would raise the idle count to 4.
    pool->Despawn(*a);
    EXPECT_EQ(pool->IdleCount(), 3);
    EXPECT_EQ(pool->ActiveCount(), 0);
    // A destroyed instance is forgotten.
    GameObject* c = pool->Spawn(*ball, parent);
    app.scene().Destroy(c);
    // One of the three balls is gone at once, with no step in between.
    EXPECT_EQ(pool->IdleCount() + pool->ActiveCount(), 2);
}

}  // namespace
