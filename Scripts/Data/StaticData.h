#pragma once
// The designers' tuning, read once at start-up: per-world caps, templates, unlock levels, names and
// icons, the speed factors, tap speed, bonus timings and the fan plan size.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Mesh.h"

class GameObject;
class App;
struct AppOptions;

// A template named in the configuration; `object` is filled by Resolve.
struct TemplateRef {
    std::string name;
    const GameObject* object = nullptr;
};

// A sprite named in the configuration; `sprite` is filled by Resolve.
struct SpriteField {
    std::string name;
    SpriteRef sprite;
};

// Maps a speed share (0 at level 0, 1 at the cap, above 1 while hurried) to a speed.
struct SpeedFactorInfo {
    float Min = 0;
    float Max = 0;
    float MaxHarry = 0;

    float GetValueByShare(float share, bool useTapSpeed, float currentTapSpeed) const;
    // With the game manager's current tap speed; defined beside the manager, which owns it.
    float GetValueByShare(float share, bool useTapSpeed) const;
};

struct UpgradeStaticData {
    int32_t MaxLevelObjects = 0;
    int32_t MaxLevelSpeed = 0;
    int32_t MaxLevelFans = 0;
};

struct FansPool {
    std::vector<TemplateRef> Fans;
};

struct ObjectsPool {
    std::vector<TemplateRef> Objects;
};

struct WorldStaticData {
    UpgradeStaticData UpgradesStatic;
    ::FansPool FansPool;
    ::ObjectsPool ObjectsPool;
    TemplateRef World;
    int32_t WorldRequestLevel = 0;
    std::string WorldName;
    SpriteField WorldIcon;
};

// Bad designer data: one sentence naming the field, its value and the rule it breaks.
// The whole of a file; an empty file reads as nothing, which a parser then calls what it is.
std::string ReadDesignerFile(const std::string& path, const char* what);

class StaticDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StaticData {
    std::vector<WorldStaticData> WorldsStatic;
    SpeedFactorInfo ObjSpeedFactorMaxObj;
    SpeedFactorInfo ObjSpeedFactorMinObj;
    SpeedFactorInfo HandsSpeedFactor;
    SpeedFactorInfo RoadSpeedFactor;
    SpeedFactorInfo FanDownSpeedFactor;
    SpeedFactorInfo CoinSpeedFactor;
    SpeedFactorInfo LegVenichleSpeedFactor;
    SpeedFactorInfo HatSpeedFactor;
    float HatPauseAnimation = 0;
    TemplateRef CoinTemplate;
    float MaxTapSpeed = 0;
    float TimeToZeroTapSpeed = 0;
    float CooldownBonus_x2 = 0;
    float ShowTimeBonus_x2 = 0;
    float TimeBonus_x2 = 0;
    float CooldownBonus_fly = 0;
    float ShowTimeBonus_fly = 0;
    int32_t MaxFutureRows = 0;

    // Reads the JSON form (templates and sprites by name) and validates it. Every field is required;
    // unknown keys are refused too, since they are nearly always misspelt fields. Throws
    // StaticDataError.
    static StaticData Parse(std::string_view json);
    // Parse of a file's contents; the message of a failure starts with the path.
    static StaticData LoadFile(const std::string& path);
    // The asset named "StaticData" of the app (or the file its options name instead), validated and
    // resolved against the app's templates and pictures.
    static StaticData LoadForApp(const App& app);
    // The file LoadForApp reads.
    static std::string FileFor(const AppOptions& options);
};

// A designers' file read whole, for `parse`; a failure's message starts with the path. `what` names the
// file's kind in the message when it cannot be read ("StaticData", "Progression").
template <class Parsed>
Parsed LoadDesignerFile(const std::string& path, const char* what, Parsed (*parse)(std::string_view)) {
    std::string text = ReadDesignerFile(path, what);
    try {
        return parse(text);
    } catch (const StaticDataError& e) { throw StaticDataError(path + ": " + e.what()); }
}

// Throws StaticDataError at the first value that breaks the game's limits.
void Validate(const StaticData& data);

// Fills every template and sprite by its name; throws StaticDataError naming the field whose name
// is unknown (findTemplate gives nullptr, findSprite an empty reference).
void Resolve(StaticData& data, const std::function<const GameObject*(std::string_view)>& findTemplate,
             const std::function<SpriteRef(std::string_view)>& findSprite);
// The same test on names alone, before anything is built (or any file opened for the game).
void CheckNames(const StaticData& data, const std::function<bool(std::string_view)>& isTemplate,
                const std::function<bool(std::string_view)>& isSprite);
