/*
 * Runs the road and the fans on it: two segments slide by in turn, and the one that falls behind
 * is emptied and set down beyond the other. Init has to run before the first Update, since it
 * clones the second segment, picks the one that takes new fans and draws the first plan. Each
 * frame Update may place a row of fans from that plan, then moves both segments and wakes the
 * landed fans that have reached the plane. A fan that throws calls back into CreateCoin, which
 * sends a pooled coin towards the hat.
 */
#include "Scripts/Gameplay/World.h"

#include <algorithm>
#include <stdexcept>

#include "Engine/App.h"
#include "Scripts/Gameplay/Character.h"
#include "Scripts/Gameplay/Coin.h"
#include "Scripts/Gameplay/Fan.h"
#include "Scripts/Gameplay/FirstDraws.h"
#include "Scripts/Gameplay/Hat.h"
#include "Scripts/Gameplay/Road.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

namespace {
constexpr int kSpotsPerRow = 5;
constexpr float kRowSpacing = 1.2f;
constexpr float kRecycleZ = -20;

// Uniform in [0, span) from the raw generator output: the same draw on every standard library.
uint32_t Below(FirstDraws& generator, uint32_t span) {
    // The high half of the 64-bit product scales the draw without a division: a draw of 0x80000000
    // with span 24 gives 12, and even the largest draw stays below span.
    return static_cast<uint32_t>((static_cast<uint64_t>(generator()) * span) >> 32);
}
}  // namespace

void World::Init() {
    GameObject& first = Road->gameObject();
    GameObject* second = scene().Instantiate(first, first.parent());
    second->SetPosition(RoadSpawn->position());
    Road2 = second->GetComponent<::Road>();
    for (::Road* r : {Road.get(), Road2.get()}) {
        r->World = this;
        r->FansPool = FansPool;
    }
    Character->Init();
    Ref<World> self = this;
    MainManager::Instance()->OnChangeLevelFans += [self] {
        if (self) self->AddFan();
    };
    Road->ReCreate();
    Road2->ReCreate();
    CurrentRoad = Road2;
    Hat->Init();
    FillFuture();
    _currentRow = 0;
}

void World::Update() {
    MainManager* manager = MainManager::Instance(_manager);
    float v =
        manager->StaticData.RoadSpeedFactor.GetValueByShare(manager->ShareSpeed(), true, manager->CurrentTapSpeed);
    // Doubled before the row timer uses it, so the spacing holds during the bonus: v = 3 gives a
    // row every 0.4 s, v = 6 every 0.2 s.
    if (manager->BonusSpeedLeftTime > 0) v = 2 * v;

    const float dt = app().time().deltaTime;
    _internalTimeSpawnFans -= dt;
    if (_internalTimeSpawnFans < 0) {
        AddGameFan();
        // Set, not added: at a steady speed the rows stand 1.2 units apart on the road.
        _internalTimeSpawnFans = kRowSpacing / v;
    }

    const Vec3 step = manager->MoveVector * v * dt;
    Road->gameObject().Translate(step, Space::Self);
    Road2->gameObject().Translate(step, Space::Self);
    // Both segments have moved by now; a segment set down from a neighbour still one step behind
    // would leave a gap.
    if (Road->gameObject().position().z < kRecycleZ) CreateRoad(*Road, *Road2);
    if (Road2->gameObject().position().z < kRecycleZ) CreateRoad(*Road2, *Road);
    Road->WakeFansPastPlane();
    Road2->WakeFansPastPlane();
}

void World::CreateRoad(::Road& road, ::Road& currentRoad) {
    road.ReCreate();
    // The spawn point's position is the offset from one segment to the next; the world sits at the origin.
    road.gameObject().SetPosition(currentRoad.gameObject().position() + RoadSpawn->position());
    // Fans placed from now on ride the segment just set down.
    CurrentRoad = &road;
}

void World::FillFuture() {
    const int rows = MainManager::Instance()->StaticData.MaxFutureRows;
    // Sized on the first call only; AddGameFan indexes by MaxFutureRows, so that value must not
    // grow afterwards.
    if (_futureSpots.empty()) _futureSpots.resize(static_cast<size_t>(rows) * kSpotsPerRow);
    std::fill(_futureSpots.begin(), _futureSpots.end(), 0);
    const ::SaveData& save = Storage::Instance()->SaveData;
    // LevelFans 4 plans 5 fans, or 10 while the bonus runs.
    int k = save.Worlds[static_cast<size_t>(save.CurrentWorld)].Upgrades.LevelFans + 1;
    if (MainManager::Instance()->BonusFansLeftTime > 0) k = 2 * k;
    // The designers keep the fans within the plan; a plan overrun would be a broken configuration.
    if (k > static_cast<int>(_futureSpots.size()))
        throw std::logic_error("more fans planned than the fan plan holds: raise MaxFutureRows");
    std::fill(_futureSpots.begin(), _futureSpots.begin() + k, 1);
    Shuffle(_futureSpots);
}

// Sattolo's single-cycle shuffle: every entry moves to a strictly later place, the last one stays.
void World::Shuffle(std::vector<int32_t>& arrayInts) {
    FirstDraws generator(app().random().NewSeed());
    const int n = static_cast<int>(arrayInts.size());
    // On the last pass span is 0 and the clamp turns j = n into n - 1, a swap of the entry with
    // itself.
    for (int i = 0; i < n; ++i) {
        const int span = n - 1 - i;
        const int r = span > 0 ? static_cast<int>(Below(generator, static_cast<uint32_t>(span))) : 0;
        const int j = std::clamp(i + 1 + r, 0, n - 1);
        std::swap(arrayInts[static_cast<size_t>(i)], arrayInts[static_cast<size_t>(j)]);
    }
}

void World::AddGameFan() {
    // Row 2 reads entries 10 to 14 of the plan, one for each spot across the road.
    for (int i = 0; i < kSpotsPerRow; ++i)
        if (_futureSpots[static_cast<size_t>(_currentRow) * kSpotsPerRow + static_cast<size_t>(i)] > 0)
            PlaceFan(*GameFansSpots.at(static_cast<size_t>(i)));
    _currentRow += 1;
    if (_currentRow >= MainManager::Instance(_manager)->StaticData.MaxFutureRows) {
        _currentRow = 0;
        // A changed fan level or bonus reaches the plan only here, once all its rows are used.
        FillFuture();
    }
}

void World::PlaceFan(const GameObject& spot) {
    const ::SaveData& save = Storage::Instance(_storage)->SaveData;
    const auto& templates = MainManager::Instance(_manager)
                                ->StaticData.WorldsStatic.at(static_cast<size_t>(save.CurrentWorld))
                                .FansPool.Fans;
    const int index = app().random().Range(0, static_cast<int>(templates.size()));
    GameObject* instance =
        FansPool->Spawn(*templates.at(static_cast<size_t>(index)).object, &CurrentRoad->gameObject());
    if (!instance) throw std::runtime_error("the fan pool gave no fan");
    Fan* fan = instance->GetComponent<Fan>();
    if (!fan) throw std::logic_error("fan template " + instance->name() + " has no Fan");
    fan->World = this;
    fan->_road = CurrentRoad;
    CurrentRoad->AddFan(*instance);
    // Must come before Init, which lifts the fan by 3 from this place and marks it as having
    // thrown if its z is already below 0.
    instance->SetPosition(spot.position());
    instance->SetLocalEulerAngles({0, -90, 0});
    fan->Init();
}

// Shows a bought level at once with one extra fan, ahead of the next plan.
void World::AddFan() { PlaceFan(*CreateFanSpots); }

void World::AddInitFan() {
    const int n = app().random().Range(1, 4);
    // A copy, so the spots dropped below are still there for another call; n = 3 drops one, n = 1
    // drops three.
    std::vector<Ref<GameObject>> spots = InitFansSpots;
    for (int i = 0; i < 4 - n && !spots.empty(); ++i)
        spots.erase(spots.begin() + app().random().Range(0, static_cast<int>(spots.size())));
    while (!spots.empty()) {
        PlaceFan(*spots.front());
        spots.erase(spots.begin());
    }
}

void World::CreateCoin(Vec3 position) {
    const GameObject* tpl = MainManager::Instance(_manager)->StaticData.CoinTemplate.object;
    if (!tpl) throw std::logic_error("no coin template");
    GameObject* instance = CoinsPool->Spawn(*tpl, &CoinsPool->gameObject());
    if (!instance) throw std::runtime_error("the coin pool gave no coin");
    Coin* coin = instance->GetComponent<Coin>();
    if (!coin) throw std::logic_error("coin template " + instance->name() + " has no Coin");
    instance->SetPosition(position);
    coin->Target = Hat->GetTarget();
    coin->SourcePool = CoinsPool;
    // Last, because the coin fixes its direction here from its position and target and does not
    // correct it in flight.
    coin->Init();
}
