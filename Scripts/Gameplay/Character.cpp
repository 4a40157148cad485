#include "Scripts/Gameplay/Character.h"

#include <algorithm>
#include <optional>

#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"

namespace {
constexpr int kMinObjects = 3;
constexpr int kMaxObjects = 10;
constexpr int kVersion2Objects = 7;
}  // namespace

void Character::Init() {
    MainManager* manager = MainManager::Instance();
    // The handlers hold a Ref and test it before use, since nothing here unsubscribes them.
    Ref<Character> self = this;
    manager->OnChangeLevelObjects += [self] {
        if (self) self->UpdateObjects();
    };
    UpdateObjects();
    manager->OnChangeLevelObjects += [self] {
        if (self) self->UpdateSpeeds();
    };
    manager->OnChangeLevelSpeed += [self] {
        if (self) self->UpdateSpeeds();
    };
    UpdateSpeeds();
}

void Character::UpdateObjects() {
    for (Ref<GameObject>& o : Objects)
        if (GameObject* g = o.get()) scene().Destroy(g);
    Objects.clear();
    tfs.clear();
    _segments.clear();
    Objects.reserve(kMaxObjects);
    tfs.reserve(kMaxObjects);
    _segments.reserve(kMaxObjects);

    MainManager* manager = MainManager::Instance();
    const ::SaveData& save = Storage::Instance()->SaveData;
    const int level = save.Worlds[static_cast<size_t>(save.CurrentWorld)].Upgrades.LevelCountObjects;
    const auto& templates =
        manager->StaticData.WorldsStatic[static_cast<size_t>(save.CurrentWorld)].ObjectsPool.Objects;
    GameObject* apex = Spline->ControlPointNode(3);
    GameObject& self = gameObject();

    if (manager->TypeOfGame == GameVer::Version2) {
        apex->SetLocalPosition({apex->localPosition().x, 2.15f, apex->localPosition().z});
        for (int i = 0; i < kVersion2Objects; ++i) {
            Objects.push_back(scene().Instantiate(*templates.at(static_cast<size_t>(level)).object, &self));
            tfs.push_back(static_cast<float>(i) * 0.14285715f);
        }
        return;
    }
    const int n = std::clamp(level + 3, kMinObjects, kMaxObjects);
    // Higher as there are more objects to keep in the air: 1.55 up to five, 0.3 more for each further one.
    const float apexY = 1.55f + 0.3f * static_cast<float>(std::max(n - 5, 0));
    apex->SetLocalPosition({apex->localPosition().x, apexY, apex->localPosition().z});
    for (int i = 0; i < n; ++i) {
        Objects.push_back(scene().Instantiate(*templates.at(static_cast<size_t>(i)).object, &self));
        tfs.push_back((1.f / static_cast<float>(n)) * static_cast<float>(i));
    }
}

void Character::UpdateSpeeds() {
    MainManager* manager = MainManager::Instance();
    const ::StaticData& data = manager->StaticData;
    const float share = manager->ShareSpeed();
    const float hands = data.HandsSpeedFactor.GetValueByShare(share, false);
    RightHand->SetSpeed(hands);
    LeftHand->SetSpeed(hands);
    const float legs = data.LegVenichleSpeedFactor.GetValueByShare(share, false);
    if (Animator* vehicle = Venichle.get()) vehicle->SetSpeed(legs);
    Legs->SetSpeed(legs);
}

void Character::Update() {
    MainManager* manager = MainManager::Instance(_manager);
    const ::StaticData& data = manager->StaticData;
    const float share = manager->ShareSpeed();
    const float dt = app().time().deltaTime;
    SplinePath& spline = *Spline;

    // The same for every object this frame: the loop moves the objects, never the path's points, so
    // the path is checked for moved points once, here.
    const float length = spline.PathLength();
    const float tap = manager->CurrentTapSpeed;
    const float vmax = data.ObjSpeedFactorMaxObj.GetValueByShare(share, false, tap);
    const float vmin = data.ObjSpeedFactorMinObj.GetValueByShare(share, false, tap);
    const int c = std::clamp(static_cast<int>(Objects.size()), kMinObjects, kMaxObjects);
    const float k = std::clamp(static_cast<float>(c - 3) / 7.f, 0.f, 1.f);
    const float speed = vmax + (vmin - vmax) * k;
    // Where the path and the performer stand, when both are only shifted: then an object's place is a
    // sum and a difference, the very ones the path's and the parent's transforms would work out.
    GameObject& self = gameObject();
    const std::optional<Vec3> pathAt = spline.gameObject().worldTranslation();
    const std::optional<Vec3> selfAt = self.worldTranslation();
    // Where an object ended the last frame is where it starts this one: its segment is known while
    // neither its place nor the path changed since (only UpdateObjects moves the path's points).
    if (length != _segmentsLength) _segments.clear();
    _segmentsLength = length;
    if (_segments.size() > Objects.size()) _segments.resize(Objects.size());
    for (size_t i = 0; i < Objects.size(); ++i) {
        if (_segments.size() <= i) _segments.push_back({-1, 0});
        Segment& known = _segments[i];
        const int a = known.at == tfs[i] ? known.index : spline.KnownControlPointIndexAt(tfs[i] * length);
        tfs[i] += dt * speed * 0.1f;
        if (tfs[i] > 1) tfs[i] -= 1;
        const int b = spline.KnownControlPointIndexAt(tfs[i] * length);
        known = {tfs[i], b};
        if (a != b) {
            if (a == 4) LeftHand->SetTrigger("play");
            else if (a == 0) RightHand->SetTrigger("play");
        }
        GameObject& object = *Objects[i];
        const Vec3 local = spline.KnownFastLocalPositionAt(tfs[i] * length);
        if (pathAt && selfAt && object.parent() == &self) object.SetLocalPosition((*pathAt + local) - *selfAt);
        else object.SetPosition(spline.ToWorld(local));
    }

    const bool hurry = tap > 0;
    for (Ref<ParticleSystem>& effect : SpeedEffect)
        if (ParticleSystem* p = effect.get()) p->emission.enabled = hurry;
}
