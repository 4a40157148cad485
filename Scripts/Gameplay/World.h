#pragma once
// The world of play: two road segments scrolling toward the performer, rows of fans planned in
// random batches, and the coins the fans throw.
#include <cstdint>
#include <vector>

#include "Engine/ObjectPool.h"
#include "Engine/Scene.h"

class Hat;
class Road;
class Character;
class MainManager;
class Storage;

class World : public Component {
public:
    Ref<::Hat> Hat;
    Ref<::Road> Road;
    Ref<::Road> Road2;
    Ref<::Character> Character;
    Ref<ObjectPool> CoinsPool;
    Ref<ObjectPool> FansPool;
    Ref<GameObject> RoadSpawn;
    std::vector<Ref<GameObject>> InitFansSpots;
    std::vector<Ref<GameObject>> GameFansSpots;
    Ref<GameObject> CreateFanSpots;

    Ref<::Road> CurrentRoad;
    float _internalTimeSpawnFans = 0;
    std::vector<int32_t> _futureSpots;
    int32_t _currentRow = 0;

    void Init();
    void Update() override;
    void CreateCoin(Vec3 position);
    void AddGameFan();
    void FillFuture();
    void Shuffle(std::vector<int32_t>& arrayInts);
    void CreateRoad(::Road& road, ::Road& currentRoad);
    void AddFan();
    void AddInitFan();

private:
    void PlaceFan(const GameObject& spot);

    // Held for the frame step and the spawns.
    Ref<MainManager> _manager;
    Ref<Storage> _storage;
};
