/*
 * Loads the designers' configuration from JSON, checks it and ties the names in it to real
 * templates and sprites. Parse takes the fields one by one through Fields, which refuses unknown
 * keys, and then runs Validate on the finished tree. At that point templates and sprites are still
 * bare names: Resolve looks them up and stores the results, while CheckNames only asks whether
 * they exist. The first fault ends the work through Fail, with a message that gives the path of
 * the field, such as WorldsStatic[1].WorldIcon.
 */
#include "Scripts/Data/StaticData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Scripts/Data/DesignerFields.h"
#include "Scripts/Data/SaveData.h"

// Maps a share of progress onto the range from Min to Max, with tapping pushing it further along.
// With Min 1, Max 3, share 0.5 and a tap speed of 0.25, t is 0.75 and the result 2.5.
float SpeedFactorInfo::GetValueByShare(float share, bool useTapSpeed, float currentTapSpeed) const {
    // Looks at the share before the tap speed is added, so tapping cannot reach MaxHarry: a share
    // of 0.9 with a tap speed of 0.4 is clamped to 1 and ends at the top of the normal range. A
    // share of exactly 1 stays in that range too.
    if (share > 1.0f) return MaxHarry;
    float t = share;
    if (useTapSpeed) t += currentTapSpeed;
    t = std::clamp(t, 0.0f, 1.0f);
    // One operation per statement, so no compiler fuses them into a wider multiply-add.
    float range = Max - Min;
    float scaled = range * t;
    return Min + scaled;
}

namespace {

using designer::Fail;
using designer::Json;
using designer::Shown;

// Dumping as JSON adds the quotes and escapes any quote or control character inside, so the name
// appears in a message as it would in the file.
std::string Quoted(const std::string& text) { return Json(text).dump(); }

// The shortest text that reads back as the same float.
std::string FloatText(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    char buffer[64];
    // Whole numbers are printed plainly, because the loop below would settle for 2e+01 when given
    // 20. From 1e15 up the exponent form is the shorter one and is left to the loop.
    if (v == std::trunc(v) && std::fabs(v) < 1e15f) {
        std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(v));
        return buffer;
    }
    // Tries ever more significant digits until the text reads back as the same float: 0.1 is done
    // at one digit, 0.25 needs two. Nine digits are enough for any float, so the last round cannot
    // fail to match.
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
    return buffer;
}

std::string Index(const std::string& path, size_t i) { return path + "[" + std::to_string(i) + "]"; }

// The fields of one JSON object: each is taken by name, and whatever is left over is refused.
class Fields : public designer::Fields {
public:
    // The root's fields are named without a prefix.
    Fields(const Json& value, std::string path) : designer::Fields(value, std::move(path), "StaticData") {}

    float Float(const char* key) {
        const Json& v = Take(key);
        if (!v.is_number()) Fail(PathOf(key) + " is " + Shown(v) + "; it must be a number");
        double d = v.get<double>();
        // Tested on the double, before the cast, because converting a value beyond float's range
        // is undefined. Written as a negated comparison so that a NaN would fail it as well.
        if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
            Fail(PathOf(key) + " is " + Shown(v) + "; it must be a finite 32-bit number");
        return static_cast<float>(d);
    }

    // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit
    // number would become -1 and slip through. A number written with a fraction, even 5.0, is not
    // an integer here and is refused.
    int32_t Int(const char* key) {
        const Json& v = Take(key);
        bool fits = v.is_number_integer() &&
                    (v.is_number_unsigned() ? v.get<uint64_t>() <= std::numeric_limits<int32_t>::max()
                                            : v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                                                  v.get<int64_t>() <= std::numeric_limits<int32_t>::max());
        if (!fits) Fail(PathOf(key) + " is " + Shown(v) + "; it must be a 32-bit integer");
        return static_cast<int32_t>(v.get<int64_t>());
    }

    std::string String(const char* key) { return AsString(Take(key), PathOf(key)); }

    // Static and given its path by the caller, because array elements have no key to take them by;
    // ReadTemplates passes paths such as Fans[2].
    static std::string AsString(const Json& v, const std::string& path) {
        if (!v.is_string()) Fail(path + " is " + Shown(v) + "; it must be a string");
        return v.get<std::string>();
    }

    const Json& Array(const char* key) {
        const Json& v = Take(key);
        if (!v.is_array()) Fail(PathOf(key) + " is " + Shown(v) + "; it must be an array");
        return v;
    }

    // Makes no type check of its own, unlike Array; each use wraps the result in a nested Fields.
    const Json& Object(const char* key) { return Take(key); }
};

// Done has to come after the last field is taken, since it judges what is left. A field added to
// the format must be read before it, or files that carry the new key are refused.
SpeedFactorInfo ReadSpeed(const Json& value, const std::string& path) {
    Fields f(value, path);
    SpeedFactorInfo s;
    s.Min = f.Float("Min");
    s.Max = f.Float("Max");
    s.MaxHarry = f.Float("MaxHarry");
    f.Done();
    return s;
}

// Only the names are filled in; the object pointers stay null until Resolve. An empty array passes
// here and is refused later by Validate.
std::vector<TemplateRef> ReadTemplates(const Json& array, const std::string& path) {
    std::vector<TemplateRef> out;
    for (size_t i = 0; i < array.size(); ++i) out.push_back({Fields::AsString(array[i], Index(path, i)), nullptr});
    return out;
}

// Each nested object gets its own Fields, built with the full path of its parent, and calls its
// own Done, so an unknown key is caught at the level where it stands.
WorldStaticData ReadWorld(const Json& value, const std::string& path) {
    Fields f(value, path);
    WorldStaticData w;
    {
        Fields u(f.Object("UpgradesStatic"), f.PathOf("UpgradesStatic"));
        w.UpgradesStatic.MaxLevelObjects = u.Int("MaxLevelObjects");
        w.UpgradesStatic.MaxLevelSpeed = u.Int("MaxLevelSpeed");
        w.UpgradesStatic.MaxLevelFans = u.Int("MaxLevelFans");
        u.Done();
    }
    {
        Fields p(f.Object("FansPool"), f.PathOf("FansPool"));
        w.FansPool.Fans = ReadTemplates(p.Array("Fans"), p.PathOf("Fans"));
        p.Done();
    }
    {
        Fields p(f.Object("ObjectsPool"), f.PathOf("ObjectsPool"));
        w.ObjectsPool.Objects = ReadTemplates(p.Array("Objects"), p.PathOf("Objects"));
        p.Done();
    }
    w.World.name = f.String("World");
    w.WorldRequestLevel = f.Int("WorldRequestLevel");
    w.WorldName = f.String("WorldName");
    w.WorldIcon.name = f.String("WorldIcon");
    f.Done();
    return w;
}

// Checks of one value against one rule; each throws the message for the first break.
void Finite(float v, const std::string& path) {
    if (!std::isfinite(v)) Fail(path + " is " + FloatText(v) + "; it must be finite");
}
// Finite runs first so that a NaN or an infinity is reported as such and not as a value below 0.
void AtLeast(float v, const std::string& path) {
    Finite(v, path);
    if (!(v >= 0)) Fail(path + " is " + FloatText(v) + "; it must be at least 0");
}
void Positive(float v, const std::string& path) {
    Finite(v, path);
    if (!(v > 0)) Fail(path + " is " + FloatText(v) + "; it must be greater than 0");
}
void AtLeastOne(int32_t v, const std::string& path) {
    if (v < 1) Fail(path + " is " + std::to_string(v) + "; it must be at least 1");
}
// Catches only the empty name. Whether the name leads to anything is settled in Resolve or
// CheckNames, which have the lookups.
void Names(const std::string& name, const std::string& path, const char* what) {
    if (name.empty()) Fail(path + " is \"\"; it must name a " + what);
}
// The limit itself is allowed. `why` is added straight after the number, so it brings its own
// comma, or is empty when there is nothing to explain.
void AtMost(int64_t v, int64_t most, const std::string& path, const char* why) {
    if (v > most) Fail(path + " is " + std::to_string(v) + "; it must be at most " + std::to_string(most) + why);
}
// With `positive` all three factors must be above 0; without it zero and negative factors pass, as
// long as they are finite. Min may equal Max, which makes the factor constant up to a share of 1,
// and MaxHarry is not compared with either.
void CheckSpeed(const SpeedFactorInfo& s, const std::string& path, bool positive) {
    auto check = positive ? Positive : Finite;
    check(s.Min, path + ".Min");
    check(s.Max, path + ".Max");
    check(s.MaxHarry, path + ".MaxHarry");
    // The speed upgrade speeds things up; a factor falling with it would slow the game down.
    if (s.Min > s.Max)
        Fail(path + ".Min is " + FloatText(s.Min) + "; it must be at most " + path + ".Max = " + FloatText(s.Max));
}

// No player buys through more levels than this; the labels add one to a level, which must not overflow.
constexpr int64_t kMostUpgradeLevels = 10000;
// The fan plan holds five spots a row in memory.
constexpr int64_t kMostFutureRows = 10000;

}  // namespace

// What it returns has passed Validate, but its templates and sprites are still unbound. Only the
// JSON parsing sits inside the try; the reading and checking below throw their own messages, which
// already carry a path.
StaticData StaticData::Parse(std::string_view json) {
    Json j;
    try {
        j = Json::parse(json.begin(), json.end());
    } catch (const Json::exception& e) { Fail(std::string("StaticData is not JSON: ") + e.what()); }
    Fields f(j, "");
    StaticData d;
    const Json& worlds = f.Array("WorldsStatic");
    for (size_t i = 0; i < worlds.size(); ++i) d.WorldsStatic.push_back(ReadWorld(worlds[i], Index("WorldsStatic", i)));
    // The key serves as the path too, because fields of the root have no prefix.
    auto speed = [&f](const char* key) { return ReadSpeed(f.Object(key), key); };
    d.ObjSpeedFactorMaxObj = speed("ObjSpeedFactorMaxObj");
    d.ObjSpeedFactorMinObj = speed("ObjSpeedFactorMinObj");
    d.HandsSpeedFactor = speed("HandsSpeedFactor");
    d.RoadSpeedFactor = speed("RoadSpeedFactor");
    d.FanDownSpeedFactor = speed("FanDownSpeedFactor");
    d.CoinSpeedFactor = speed("CoinSpeedFactor");
    d.LegVenichleSpeedFactor = speed("LegVenichleSpeedFactor");
    d.HatSpeedFactor = speed("HatSpeedFactor");
    d.HatPauseAnimation = f.Float("HatPauseAnimation");
    d.CoinTemplate.name = f.String("CoinTemplate");
    d.MaxTapSpeed = f.Float("MaxTapSpeed");
    d.TimeToZeroTapSpeed = f.Float("TimeToZeroTapSpeed");
    d.CooldownBonus_x2 = f.Float("CooldownBonus_x2");
    d.ShowTimeBonus_x2 = f.Float("ShowTimeBonus_x2");
    d.TimeBonus_x2 = f.Float("TimeBonus_x2");
    d.CooldownBonus_fly = f.Float("CooldownBonus_fly");
    d.ShowTimeBonus_fly = f.Float("ShowTimeBonus_fly");
    d.MaxFutureRows = f.Int("MaxFutureRows");
    f.Done();
    Validate(d);
    return d;
}

std::string ReadDesignerFile(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // The stream is tested first, since peeking into a file that failed to open also gives end of
    // file and would pass it off as empty. The peek is needed because inserting an empty buffer
    // sets the fail bit, which would report an empty file as unreadable; it comes back as empty
    // text, which Parse then refuses as not being JSON.
    if (!in || (in.peek() != std::ifstream::traits_type::eof() && !(text << in.rdbuf())))
        Fail(std::string(what) + " file " + path + " cannot be read");
    return text.str();
}

StaticData StaticData::LoadFile(const std::string& path) { return LoadDesignerFile(path, "StaticData", &Parse); }

// Stops at the first broken rule, so the order of the checks decides which message a file with
// several faults gives. Worlds beyond the number a save holds are allowed but have to keep the
// same rules.
void Validate(const StaticData& d) {
    if (d.WorldsStatic.size() < SaveData::kWorldCount)
        Fail("WorldsStatic has " + std::to_string(d.WorldsStatic.size()) + " entries; it must have at least " +
             std::to_string(SaveData::kWorldCount));
    // Checked before the worlds, as each of them measures its fan cap against this number.
    AtLeastOne(d.MaxFutureRows, "MaxFutureRows");
    AtMost(d.MaxFutureRows, kMostFutureRows, "MaxFutureRows", "");
    for (size_t i = 0; i < d.WorldsStatic.size(); ++i) {
        const WorldStaticData& w = d.WorldsStatic[i];
        std::string path = Index("WorldsStatic", i);
        const UpgradeStaticData& caps = w.UpgradesStatic;
        AtLeastOne(caps.MaxLevelObjects, path + ".UpgradesStatic.MaxLevelObjects");
        AtLeastOne(caps.MaxLevelSpeed, path + ".UpgradesStatic.MaxLevelSpeed");
        AtLeastOne(caps.MaxLevelFans, path + ".UpgradesStatic.MaxLevelFans");
        AtMost(caps.MaxLevelObjects, kMostUpgradeLevels, path + ".UpgradesStatic.MaxLevelObjects", "");
        AtMost(caps.MaxLevelSpeed, kMostUpgradeLevels, path + ".UpgradesStatic.MaxLevelSpeed", "");
        AtMost(caps.MaxLevelFans, kMostUpgradeLevels, path + ".UpgradesStatic.MaxLevelFans", "");
        // Shown as a player level, which starts at 1 and ends where saves are held.
        AtLeastOne(w.WorldRequestLevel, path + ".WorldRequestLevel");
        // The limit comes to 1001: the stored level ends at 1000, and the shown one counts from 1
        // instead of 0.
        AtMost(w.WorldRequestLevel, SaveData::kMaxPlayerLevel + 1, path + ".WorldRequestLevel",
               ", the highest player level");
        // A batch plans twice the fans while the fans bonus runs, and it has five spots a row.
        int64_t spots = 5 * static_cast<int64_t>(d.MaxFutureRows);
        // With MaxFutureRows 10 there are 50 spots: a cap of 24 needs (24 + 1) * 2 = 50 and
        // passes, a cap of 25 needs 52 and is refused. Raising MaxLevelFans may therefore call for
        // more rows as well.
        if ((static_cast<int64_t>(caps.MaxLevelFans) + 1) * 2 > spots)
            Fail(path + ".UpgradesStatic.MaxLevelFans is " + std::to_string(caps.MaxLevelFans) +
                 "; (MaxLevelFans + 1) * 2 must be at most 5 * MaxFutureRows = " + std::to_string(spots));

        const std::string fans = path + ".FansPool.Fans";
        if (w.FansPool.Fans.empty()) Fail(fans + " is empty; it must name at least one template");
        for (size_t k = 0; k < w.FansPool.Fans.size(); ++k) Names(w.FansPool.Fans[k].name, Index(fans, k), "template");

        // The first variant juggles up to ten different objects, the second the one of the current level.
        const std::string objects = path + ".ObjectsPool.Objects";
        // Levels start at 0, so a cap of 15 needs 16 objects, while a cap of 4 still needs 10 for
        // the first variant.
        size_t needed = std::max<size_t>(10, static_cast<size_t>(caps.MaxLevelObjects) + 1);
        if (w.ObjectsPool.Objects.size() < needed)
            Fail(objects + " has " + std::to_string(w.ObjectsPool.Objects.size()) + " entries; it must have at least " +
                 std::to_string(needed) + ", max(10, MaxLevelObjects + 1)");
        for (size_t k = 0; k < w.ObjectsPool.Objects.size(); ++k)
            Names(w.ObjectsPool.Objects[k].name, Index(objects, k), "template");

        Names(w.World.name, path + ".World", "template");
        // This is text and not a reference, so it has a message of its own and no part in
        // ForEachName.
        if (w.WorldName.empty()) Fail(path + ".WorldName is \"\"; it must not be empty");
        Names(w.WorldIcon.name, path + ".WorldIcon", "sprite");
    }
    CheckSpeed(d.ObjSpeedFactorMaxObj, "ObjSpeedFactorMaxObj", false);
    CheckSpeed(d.ObjSpeedFactorMinObj, "ObjSpeedFactorMinObj", false);
    CheckSpeed(d.HandsSpeedFactor, "HandsSpeedFactor", false);
    // The fan rows come every 1.2 / road speed seconds.
    CheckSpeed(d.RoadSpeedFactor, "RoadSpeedFactor", true);
    CheckSpeed(d.FanDownSpeedFactor, "FanDownSpeedFactor", false);
    CheckSpeed(d.CoinSpeedFactor, "CoinSpeedFactor", false);
    CheckSpeed(d.LegVenichleSpeedFactor, "LegVenichleSpeedFactor", false);
    CheckSpeed(d.HatSpeedFactor, "HatSpeedFactor", false);
    AtLeast(d.HatPauseAnimation, "HatPauseAnimation");
    Names(d.CoinTemplate.name, "CoinTemplate", "template");
    AtLeast(d.MaxTapSpeed, "MaxTapSpeed");
    // Zero is refused here and for the two show times below, while the cooldowns and TimeBonus_x2
    // accept it.
    Positive(d.TimeToZeroTapSpeed, "TimeToZeroTapSpeed");
    AtLeast(d.CooldownBonus_x2, "CooldownBonus_x2");
    Positive(d.ShowTimeBonus_x2, "ShowTimeBonus_x2");
    AtLeast(d.TimeBonus_x2, "TimeBonus_x2");
    AtLeast(d.CooldownBonus_fly, "CooldownBonus_fly");
    Positive(d.ShowTimeBonus_fly, "ShowTimeBonus_fly");
}

namespace {
// Every name the configuration gives, with its field's path: templates first in each world, then its icon.
void ForEachName(StaticData& d, const std::function<void(TemplateRef&, const std::string&)>& onTemplate,
                 const std::function<void(SpriteField&, const std::string&)>& onSprite) {
    // Resolve and CheckNames both walk the tree through here, which keeps them in agreement on
    // what counts as a reference. A new template or sprite field has to be added to this walk, or
    // it is neither bound nor checked.
    for (size_t i = 0; i < d.WorldsStatic.size(); ++i) {
        WorldStaticData& w = d.WorldsStatic[i];
        std::string path = Index("WorldsStatic", i);
        for (size_t k = 0; k < w.FansPool.Fans.size(); ++k)
            onTemplate(w.FansPool.Fans[k], Index(path + ".FansPool.Fans", k));
        for (size_t k = 0; k < w.ObjectsPool.Objects.size(); ++k)
            onTemplate(w.ObjectsPool.Objects[k], Index(path + ".ObjectsPool.Objects", k));
        onTemplate(w.World, path + ".World");
        onSprite(w.WorldIcon, path + ".WorldIcon");
    }
    onTemplate(d.CoinTemplate, "CoinTemplate");
}

// Gives messages such as: CoinTemplate names the template "Coin", which does not exist.
[[noreturn]] void Unknown(const std::string& path, const char* kind, const std::string& name) {
    Fail(path + " names the " + kind + " " + Quoted(name) + ", which does not exist");
}
}  // namespace

// Has to run before anything uses the template pointers or sprites of `d`. They are filled in
// place, so when a name is missing the ones visited before it are already bound; a tree that
// failed here is only partly usable. The object pointers are kept as findTemplate gave them, so
// the templates must outlive `d`.
void Resolve(StaticData& d, const std::function<const GameObject*(std::string_view)>& findTemplate,
             const std::function<SpriteRef(std::string_view)>& findSprite) {
    ForEachName(
        d,
        [&](TemplateRef& ref, const std::string& path) {
            ref.object = findTemplate(ref.name);
            if (ref.object == nullptr) Unknown(path, "template", ref.name);
        },
        [&](SpriteField& field, const std::string& path) {
            field.sprite = findSprite(field.name);
            if (!field.sprite) Unknown(path, "sprite", field.name);
        });
}

void CheckNames(const StaticData& data, const std::function<bool(std::string_view)>& isTemplate,
                const std::function<bool(std::string_view)>& isSprite) {
    // ForEachName hands out references that can be changed, so the walk runs over a copy and the
    // caller's data stays as it was. Nothing is bound, which lets names be checked where no real
    // templates or sprites are loaded.
    StaticData d = data;
    ForEachName(
        d,
        [&](TemplateRef& ref, const std::string& path) {
            if (!isTemplate(ref.name)) Unknown(path, "template", ref.name);
        },
        [&](SpriteField& field, const std::string& path) {
            if (!isSprite(field.name)) Unknown(path, "sprite", field.name);
        });
}
