#include <algorithm>
#include <random>
#include <set>

#include "Content/WorldContent.h"
#include "Content/Worlds.h"
#include "Engine/Animator.h"
#include "Engine/ParticleSystem.h"
#include "Engine/SplinePath.h"
#include "Scripts/Gameplay/Character.h"
#include "Scripts/Gameplay/Coin.h"
#include "Scripts/Gameplay/DespawnPoolByTime.h"
#include "Scripts/Gameplay/Fan.h"
#include "Scripts/Gameplay/FirstDraws.h"
#include "Scripts/Gameplay/Hat.h"
#include "Scripts/Gameplay/Road.h"
#include "Scripts/Gameplay/World.h"
#include "tests/GameFixture.h"
#include "tests/TestApp.h"

namespace {

constexpr float kDt = 1.f / 60;

// The road's speeds, the tap's decay and the plan's size that the figures of the tests below are
// worked out at, whatever the shipped tuning is.
void WorkedOutSpeeds(nlohmann::ordered_json& j) {
    j["RoadSpeedFactor"] = {{"Min", 1.0}, {"Max", 3.0}, {"MaxHarry", 4.0}};
    j["MaxTapSpeed"] = 1.0;
    j["MaxFutureRows"] = 5;
}

class GameplayTest : public GameFixture {
protected:
    // The game after its first frame: the world is built and row 0 is out.
    void Play(std::function<void(nlohmann::ordered_json&)> patch = nullptr) {
        StartGame(std::move(patch));
        Frames(1);
        catches = 0;
        mm().OnCatchCoin += [this] { ++catches; };
    }
    World& world() { return *mm().CurrentWorld; }
    Character& performer() { return *world().Character; }
    std::vector<GameObject*> ActiveCoins() {
        std::vector<GameObject*> out;
        for (GameObject* c : world().CoinsPool->gameObject().children())
            if (c->activeSelf() && c->GetComponent<Coin>()) out.push_back(c);
        return out;
    }
    // Keeps one juggled object, so the hands answer to it alone.
    void KeepOneObject() {
        Character& c = performer();
        for (size_t i = 1; i < c.Objects.size(); ++i) app().scene().Destroy(c.Objects[i].get());
        c.Objects.resize(1);
        c.tfs.resize(1);
    }

    int catches = 0;
};

TEST_F(GameplayTest, TwoMinutesOfAFreshSaveInTheFirstWorld) {
    Play();
    World& w = world();
    ObjectPool& fans = *w.FansPool;
    ObjectPool& coinPool = *w.CoinsPool;
    Road* roads[2] = {w.Road.get(), w.Road2.get()};
    EXPECT_EQ(save().CurrentWorld, 0);

    const double startMoney = mm().GetCurrentMoney();
    int lastRow = w._currentRow, rows = 0, recyclings = 0, maxFans = 0, maxCoins = 0;
    float roadSinceRow = 0;
    const float speed = mm().StaticData.RoadSpeedFactor.Min;  // speed level 0, no taps, no bonus
    std::vector<GameObject*> coinsBefore = ActiveCoins();
    float zBefore[2] = {roads[0]->gameObject().position().z, roads[1]->gameObject().position().z};

    for (int frame = 0; frame < 120 * 60; ++frame) {
        const double money = mm().GetCurrentMoney();
        const int caught = catches;
        app().Step(kDt);
        roadSinceRow += speed * kDt;

        // Every catch pays 50 into the purse, and every coin that left the air was caught.
        EXPECT_EQ(mm().GetCurrentMoney() - money, 50.0 * (catches - caught));
        std::vector<GameObject*> coinsNow = ActiveCoins();
        int landed = 0;
        for (GameObject* c : coinsBefore)
            if (std::find(coinsNow.begin(), coinsNow.end(), c) == coinsNow.end()) ++landed;
        EXPECT_EQ(landed, catches - caught) << frame;
        coinsBefore = coinsNow;

        // Rows come every 1.2 units of road, within the travel of one frame.
        if (w._currentRow != lastRow) {
            ++rows;
            if (rows > 1) { EXPECT_NEAR(roadSinceRow, 1.2f, speed * kDt + 1e-3f) << frame; }
            roadSinceRow = 0;
            lastRow = w._currentRow;
        }

        // Every active fan rides on a segment; a recycled segment has handed all of its fans back.
        int onRoads = 0;
        for (int r = 0; r < 2; ++r) {
            const float z = roads[r]->gameObject().position().z;
            if (z > zBefore[r]) {
                ++recyclings;
                EXPECT_TRUE(roads[r]->Fans.empty());
            }
            zBefore[r] = z;
            for (const Ref<GameObject>& f : roads[r]->Fans) {
                ASSERT_TRUE(f);
                EXPECT_TRUE(f->activeSelf());
                EXPECT_EQ(f->parent(), &roads[r]->gameObject());
                ++onRoads;
            }
        }
        EXPECT_EQ(fans.ActiveCount(), onRoads);
        maxFans = std::max(maxFans, fans.ActiveCount());
        maxCoins = std::max(maxCoins, coinPool.ActiveCount());
    }

    EXPECT_GE(rows, 97);  // 120 units of road, a row every 1.2 and at most a frame more
    EXPECT_GE(recyclings, 4);
    EXPECT_GT(catches, 15);
    EXPECT_EQ(mm().GetCurrentMoney(), startMoney + 50.0 * catches);
    EXPECT_LE(maxFans, 30);
    EXPECT_LE(maxCoins, 4);
    // Nothing beyond the prewarmed instances was ever needed.
    EXPECT_EQ(fans.ActiveCount() + fans.IdleCount(), WorldRowOf(0).fanTemplates * WorldRowOf(0).fansPrewarm);
    EXPECT_EQ(coinPool.ActiveCount() + coinPool.IdleCount(), WorldLayout::kCoinsPrewarm);

    nlohmann::json s = State();
    EXPECT_EQ(s["fans"], fans.ActiveCount());
    EXPECT_EQ(s["coins"], coinPool.ActiveCount());
    EXPECT_EQ(s["objects"], 3);
}

TEST_F(GameplayTest, RowPlanAndRecycling) {
    Play(WorkedOutSpeeds);
    World& w = world();
    // The first frame spawned row 0.
    EXPECT_EQ(w._currentRow, 1);

    // Fans level 0: one fan a batch, never at spot 0 of row 0; twice the fans under the bonus.
    struct Case {
        int level;
        float bonus;
        int fans;
    };
    for (Case c : {Case{0, 0, 1}, Case{0, 30, 2}, Case{3, 0, 4}, Case{7, 30, 16}}) {
        save().Worlds[0].Upgrades.LevelFans = c.level;
        mm().BonusFansLeftTime = c.bonus;
        for (int batch = 0; batch < 300; ++batch) {
            w.FillFuture();
            ASSERT_EQ(w._futureSpots.size(), 25u);
            EXPECT_EQ(std::count(w._futureSpots.begin(), w._futureSpots.end(), 1), c.fans);
            if (c.fans == 1) { EXPECT_EQ(w._futureSpots[0], 0); }
        }
    }
    mm().BonusFansLeftTime = 0;

    // A segment at exactly -20 stays; a little below it is recycled, its fans back in the pool at once.
    Road& road = *w.Road;
    road.gameObject().SetPosition({0, 0, -20});
    w.CurrentRoad = w.Road;
    w.AddFan();
    ASSERT_EQ(road.Fans.size(), 1u);
    GameObject* fan = road.Fans[0].get();
    app().Step(0);
    EXPECT_EQ(road.gameObject().position().z, -20);
    EXPECT_EQ(road.Fans.size(), 1u);
    road.gameObject().SetPosition({0, 0, -20.001f});
    app().Step(0);
    EXPECT_TRUE(road.Fans.empty());
    EXPECT_FALSE(fan->activeSelf());
    EXPECT_EQ(fan->parent(), &w.FansPool->gameObject());
    EXPECT_NEAR(road.gameObject().position().z, w.Road2->gameObject().position().z + WorldLayout::kSegmentLength, 1e-4);
    EXPECT_EQ(w.CurrentRoad.get(), &road);
}

TEST_F(GameplayTest, ShuffleIsOneCycleThroughEveryEntry) {
    Play();
    std::vector<int32_t> a(25);
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 25; ++i) a[static_cast<size_t>(i)] = i;
        world().Shuffle(a);
        // Following the permutation from 0 visits every entry before coming back.
        int at = 0, steps = 0;
        do {
            at = a[static_cast<size_t>(at)];
            ++steps;
        } while (at != 0 && steps <= 25);
        EXPECT_EQ(steps, 25);
    }
}

// The plan's shuffle must draw what a whole std::mt19937 would: past the words set up at first (227),
// past the first twist (624) and on into the next round.
TEST(FirstDrawsTest, GivesWhatTheStandardGeneratorGives) {
    for (uint32_t seed : {0u, 1u, 5489u, 0x9E3779B9u, 0xFFFFFFFFu}) {
        std::mt19937 standard(seed);
        FirstDraws lazy(seed);
        for (int i = 0; i < 1400; ++i) ASSERT_EQ(lazy(), standard()) << "seed " << seed << ", draw " << i;
    }
}

TEST_F(GameplayTest, AFanThrowsOnceAndOnlyAfterLandingPastTheLine) {
    Play(WorkedOutSpeeds);
    World& w = world();
    GameObject& spot = *w.CreateFanSpots;

    // Placed past the line: never throws.
    spot.SetPosition({3, 0, -0.5f});
    w.AddFan();
    Fan* late = w.CurrentRoad->Fans.back()->GetComponent<Fan>();
    // Placed just before the line: still in the air when it crosses, so it throws after landing.
    spot.SetPosition({3, 0, 0.01f});
    w.AddFan();
    Fan* early = w.CurrentRoad->Fans.back()->GetComponent<Fan>();
    EXPECT_TRUE(late->_throwCoin);
    EXPECT_FALSE(early->_throwCoin);
    EXPECT_NEAR(early->gameObject().localPosition().y, 3, 1e-4);

    int landedAt = -1, thrownAt = -1;
    for (int frame = 0; frame < 120; ++frame) {
        const bool wasLanded = early->gameObject().localPosition().y == 0;
        app().Step(kDt);
        if (landedAt < 0 && early->gameObject().localPosition().y == 0) landedAt = frame;
        if (thrownAt < 0 && early->_animator->TriggerCount("play") > 0) {
            thrownAt = frame;
            EXPECT_TRUE(wasLanded);
        }
    }
    EXPECT_GT(early->gameObject().position().z, -2.1f);  // still on the road, not recycled
    EXPECT_GT(landedAt, 1);                              // it crossed z = 0 in the air
    EXPECT_EQ(thrownAt, landedAt + 1);
    EXPECT_EQ(early->_animator->TriggerCount("play"), 1);
    EXPECT_EQ(late->_animator->TriggerCount("play"), 0);
}

// A fan that lands ahead of the line waits for the road: it throws in the very frame the road carries
// it across, on a straight segment and on one turned off the road's axis alike.
TEST_F(GameplayTest, ALandedFanThrowsInTheFrameItIsCarriedPastTheLine) {
    Play(WorkedOutSpeeds);
    World& w = world();
    GameObject& spot = *w.CreateFanSpots;
    // One farther along waits beside it and must not hold it up.
    spot.SetPosition({2, 0, 9});
    w.AddFan();
    spot.SetPosition({3, 0, 4});
    w.AddFan();
    Fan* straight = w.CurrentRoad->Fans.back()->GetComponent<Fan>();
    Ref<Road> current = w.CurrentRoad;
    w.CurrentRoad = w.Road;
    w.Road->gameObject().SetLocalEulerAngles({0, 20, 0});
    w.AddFan();
    Fan* turned = w.Road->Fans.back()->GetComponent<Fan>();
    w.CurrentRoad = current;

    for (Fan* fan : {straight, turned}) {
        SCOPED_TRACE(fan == straight ? "straight" : "turned");
        GameObject& node = fan->gameObject();
        int landedAt = -1, crossedAt = -1, thrownAt = -1;
        for (int frame = 0; frame < 600 && thrownAt < 0; ++frame) {
            app().Step(kDt);
            if (landedAt < 0 && node.localPosition().y == 0) landedAt = frame;
            if (crossedAt < 0 && node.position().z < 0) crossedAt = frame;
            if (fan->_animator->TriggerCount("play") > 0) thrownAt = frame;
        }
        ASSERT_GE(landedAt, 0);
        EXPECT_LT(landedAt + 10, crossedAt);  // long landed when it gets there
        EXPECT_EQ(thrownAt, crossedAt);
        EXPECT_TRUE(fan->_throwCoin);
    }
    // Both still ride their segments: neither was recycled before it threw.
    EXPECT_EQ(straight->gameObject().parent(), &w.Road2->gameObject());
    EXPECT_EQ(turned->gameObject().parent(), &w.Road->gameObject());
}

TEST_F(GameplayTest, CoinsFlyToTheHatAndPayOnCrossingItsX) {
    Play();
    World& w = world();
    GameObject* target = w.Hat->GetTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->name(), "TargetHat");
    const Vec3 t = target->position();

    // From the far side: paid in its first step.
    w.CreateCoin(t + Vec3{-0.5f, 1, 2});
    GameObject* far = ActiveCoins().back();
    const double money = mm().GetCurrentMoney();
    app().Step(kDt);
    EXPECT_EQ(catches, 1);
    EXPECT_FALSE(far->activeSelf());
    EXPECT_EQ(mm().GetCurrentMoney(), money + 50);

    // From a fan's side: straight at the target until it crosses, then back to the pool.
    w.CreateCoin(t + Vec3{3, 1.5f, 0.5f});
    Coin* coin = ActiveCoins().back()->GetComponent<Coin>();
    const Vec3 dir = coin->direction;
    EXPECT_NEAR(dir.Length(), 1, 1e-5);
    int frames = 0;
    while (coin->gameObject().activeSelf() && frames < 120) {
        app().Step(kDt);
        ++frames;
    }
    EXPECT_EQ(catches, 2);
    const float speed = mm().StaticData.CoinSpeedFactor.Min;
    const float flight = 3 / (-dir.x * speed);  // seconds until x has closed the 3 units
    EXPECT_NEAR(frames, flight * 60, 1.5);
    EXPECT_EQ(coin->direction, dir);  // never re-aimed
}

// Every juggled object sits on the path, with the performer as built and with it turned and scaled
// and its path moved off its origin.
TEST_F(GameplayTest, JuggledObjectsFollowThePathWhereverThePerformerStands) {
    Play();
    Character& c = performer();
    SplinePath& path = *c.Spline;
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "as built");
        if (turned) {
            c.gameObject().SetLocalEulerAngles({0, 35, 0});
            c.gameObject().SetLocalScale({1.5f, 1.5f, 1.5f});
            path.gameObject().SetLocalPosition(path.gameObject().localPosition() + Vec3{0.2f, 0.3f, -0.1f});
        }
        Frames(7);
        const float len = path.PathLength();
        ASSERT_GT(c.Objects.size(), 2u);
        for (size_t i = 0; i < c.Objects.size(); ++i) {
            const Vec3 on = path.ToWorld(path.FastLocalPositionAt(c.tfs[i] * len));
            EXPECT_NEAR((c.Objects[i]->position() - on).Length(), 0, 1e-4) << i;
        }
    }
}

TEST_F(GameplayTest, HandsThrowWhenObjectsLeaveTheirSegments) {
    Play(WorkedOutSpeeds);
    Character& c = performer();
    KeepOneObject();
    SplinePath& path = *c.Spline;
    const float len = path.PathLength();
    // Where each segment starts, found from the lookup itself.
    auto start = [&](int k) {
        float lo = 0, hi = len;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            (path.ControlPointIndexAt(mid) >= k ? hi : lo) = mid;
        }
        return hi;
    };
    const float step = 0.1f * kDt * mm().StaticData.ObjSpeedFactorMaxObj.Min;  // one frame of travel, in tfs
    struct Case {
        float tfs;
        int left, right;
    } cases[] = {
        {start(1) / len - step * 0.5f, 0, 1},  // leaves segment 0: right hand
        {start(2) / len - step * 0.5f, 0, 0},  // leaves segment 1: nothing
        {start(4) / len + step * 2, 0, 0},     // inside segment 4
        {1 - step * 0.5f, 1, 0},               // wraps from the end of segment 4 to the start: left hand
    };
    for (const Case& k : cases) {
        const int left = c.LeftHand->TriggerCount("play"), right = c.RightHand->TriggerCount("play");
        c.tfs[0] = k.tfs;
        app().Step(kDt);
        EXPECT_EQ(c.LeftHand->TriggerCount("play") - left, k.left) << k.tfs;
        EXPECT_EQ(c.RightHand->TriggerCount("play") - right, k.right) << k.tfs;
        EXPECT_LE(c.tfs[0], 1.f);
    }
    // The object sits on the path.
    const Vec3 p = c.Objects[0]->position();
    const Vec3 on = path.ToWorld(path.FastLocalPositionAt(c.tfs[0] * len));
    EXPECT_NEAR((p - on).Length(), 0, 1e-4);

    // Speed effects emit exactly while taps are active.
    mm().CurrentTapSpeed = 1;
    app().Step(kDt);
    for (const Ref<ParticleSystem>& fx : c.SpeedEffect) EXPECT_TRUE(fx->emission.enabled);
    for (int i = 0; i < 200 && mm().CurrentTapSpeed > 0; ++i) app().Step(kDt);
    app().Step(kDt);
    for (const Ref<ParticleSystem>& fx : c.SpeedEffect) EXPECT_FALSE(fx->emission.enabled);
}

TEST_F(GameplayTest, ObjectCountAndApexHeightFollowTheLevelAndVariant) {
    Play();
    Character& c = performer();
    struct Case {
        GameVer variant;
        int level, objects;
        float apex;
    } cases[] = {{GameVer::Version1, 0, 3, 1.55f},  {GameVer::Version1, 2, 5, 1.55f},  {GameVer::Version1, 3, 6, 1.85f},
                 {GameVer::Version1, 7, 10, 3.05f}, {GameVer::Version1, 9, 10, 3.05f}, {GameVer::Version2, 0, 7, 2.15f},
                 {GameVer::Version2, 4, 7, 2.15f},  {GameVer::Version2, 9, 7, 2.15f}};
    for (const Case& k : cases) {
        mm().TypeOfGame = k.variant;
        save().Worlds[0].Upgrades.LevelCountObjects = k.level;
        mm().OnChangeLevelObjects.Invoke();
        ASSERT_EQ(c.Objects.size(), static_cast<size_t>(k.objects)) << k.level;
        EXPECT_NEAR(c.Spline->ControlPointNode(3)->localPosition().y, k.apex, 1e-5) << k.level;
        std::set<std::string> names;
        for (size_t i = 0; i < c.Objects.size(); ++i) {
            names.insert(c.Objects[i]->name());
            EXPECT_EQ(c.Objects[i]->parent(), &c.gameObject());
            const float even = k.variant == GameVer::Version2 ? i * 0.14285715f : (1.f / k.objects) * i;
            EXPECT_EQ(c.tfs[i], even);
        }
        if (k.variant == GameVer::Version2) {
            EXPECT_EQ(names, std::set<std::string>{"Obj0_" + std::to_string(k.level)});
        } else {
            EXPECT_EQ(names.size(), static_cast<size_t>(k.objects));
        }
        app().Step(kDt);
    }
    // Only the objects of the last rebuild are left in the scene.
    EXPECT_EQ(State()["objects"], 7);
}

TEST_F(GameplayTest, HatPlaysAtItsPausesRunsWithTapsAndFollowsTheSpeedLevel) {
    Play([](auto& j) { j["HatPauseAnimation"] = 5; });
    Hat& hat = *world().Hat;
    Animator& a = *hat.HatAnimator;
    const float defaultSpeed = a.speed();
    Frames(5 * 60 - 3);
    EXPECT_EQ(a.TriggerCount("play"), 0);
    Frames(4);
    EXPECT_EQ(a.TriggerCount("play"), 1);
    Frames(5 * 60);
    EXPECT_EQ(a.TriggerCount("play"), 2);

    mm().CurrentTapSpeed = 1;
    Frames(1);
    EXPECT_TRUE(a.GetBool("run"));
    while (mm().CurrentTapSpeed > 0) Frames(1);
    Frames(1);
    EXPECT_FALSE(a.GetBool("run"));

    EXPECT_EQ(a.speed(), defaultSpeed);
    save().Worlds[0].Upgrades.LevelSpeed = mm().StaticData.WorldsStatic[0].UpgradesStatic.MaxLevelSpeed;
    mm().OnChangeLevelSpeed.Invoke();
    EXPECT_EQ(a.speed(), mm().StaticData.HatSpeedFactor.Max);
}

TEST_F(GameplayTest, EveryWorldBuildsAndPays) {
    Play();
    for (int w = 0; w < 3; ++w) {
        save().CurrentWorld = w;
        mm().ReCreateWorld();
        catches = 0;
        mm().OnCatchCoin += [this] { ++catches; };
        Frames(40 * 60);
        EXPECT_GT(catches, 0) << w;
        EXPECT_EQ(performer().Venichle.IsSet(), w == 2);
        const std::string fanName = world().FansPool->gameObject().child(0)->name();
        EXPECT_EQ(fanName.substr(0, 4), "Fan" + std::to_string(w)) << fanName;
        EXPECT_EQ(State()["world"], w);
    }
    // The old worlds are gone.
    std::vector<World*> worlds;
    app().scene().FindObjectsOfType(worlds, true);
    EXPECT_EQ(worlds.size(), 1u);
}

TEST(DespawnPoolByTimeTest, ReturnsOnceMoreThanItsTimeHasPassedAndRestartsOnTheNextSpawn) {
    TestApp t;
    App& app = t.app;
    ObjectPool* pool = nullptr;
    app.LoadScene([&](Scene& s) { pool = s.CreateObject("Pool")->AddComponent<ObjectPool>(); });
    GameObject* mark = app.templates().CreateObject("Mark");
    auto* despawn = mark->AddComponent<DespawnPoolByTime>();
    despawn->time = 1.5f;
    despawn->Pool = pool;
    app.Step(0);

    for (int life = 0; life < 2; ++life) {
        GameObject* m = pool->Spawn(*mark, nullptr);
        // Frame time since the spawn: 0.5, 1.0, 1.5 keep it; the frame that passes 1.5 returns it.
        for (int i = 0; i < 3; ++i) {
            app.Step(0.5f);
            EXPECT_TRUE(m->activeSelf()) << life << " " << i;
        }
        app.Step(0.01f);
        EXPECT_FALSE(m->activeSelf()) << life;
        EXPECT_EQ(pool->IdleCount(), 1);
    }
}

}  // namespace
