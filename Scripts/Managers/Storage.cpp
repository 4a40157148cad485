#include "Scripts/Managers/Storage.h"

#include <charconv>
#include <cmath>

#include "Engine/App.h"
#include "Engine/Log.h"
#include "Scripts/Data/Crc32.h"
#include "Scripts/Data/Progression.h"
#include "Scripts/Data/StaticData.h"

void Storage::Init() {
    Singleton::Init();
    timerSave = app().time().realtimeSinceStartup();
    // The progress first: a fresh save is written with it.
    bool progressRefused = false;
    Progress = LoadProgress(progressRefused);
    const bool cutShort = Progress.Touring && Crc32(app().store().GetString(kKey).value_or("")) != Progress.SaveCheck;
    SaveData = Load_Internal();
    // As with an unreadable save: what was refused is kept aside, and what replaces it is stored at once.
    if (progressRefused) Save_Internal(SaveData);
    if (cutShort) {
        // The tour's progress reached the disk and its save did not: the tour is finished now.
        Log::Warning("The last tour stopped before its save was written; it is finished now");
        ResetForTour(SaveData);
        SaveTour();
    }
}

void Storage::Update() {
    float now = app().time().realtimeSinceStartup();
    if (now - _writerPolled >= kWriterPollEvery) {
        _writerPolled = now;
        PollWriter();
    }
    if (now - timerSave > _cooldownSave) {
        timerSave = app().time().realtimeSinceStartup();
        Save_Internal(SaveData);
    }
}

void Storage::PollWriter() {
    switch (app().store().PollWriter()) {
        case WriterEvent::LetGoAsked: HandOver(); break;
        case WriterEvent::TookOver:
            // The other game saved before it let go: the store is newer than this game's memory, so
            // nothing of it is written before the rebuilt scene has read the store again.
            _savesBlocked = true;
            app().ReloadActiveScene();
            break;
        case WriterEvent::None: break;
    }
}

void Storage::HandOver() {
    Save_Internal(SaveData);
    app().store().LetGo();
}

std::optional<std::string> Storage::UnreadableText() {
    if (_asideText) return _asideText;
    if (!_unreadableKey) return std::nullopt;
    return app().store().GetString(*_unreadableKey);
}

bool Storage::MayWrite() { return !_savesBlocked && app().store().MayWrite(); }

bool Storage::KeepUnreadAside() {
    if (!_asideKey) return true;
    SettingsStore& store = app().store();
    store.SetString(*_asideKey, *_asideText);
    if (store.GetString(*_asideKey) != _asideText) return false;
    _asideKey.reset();
    _asideText.reset();
    return true;
}

void Storage::Save_Internal(::SaveData& saveData) {
    if (_savesBlocked) return;
    // JSON writes such a number as null, which would read back as a new player's money: the last
    // good save stays instead.
    if (!saveData.AllFinite()) {
        Log::Error("the save holds a value that is not a number; it is not written");
        return;
    }
    if (_asideKey) {
        if (!KeepUnreadAside()) return;
        Log::Info("There is room again: the unreadable save is kept aside and the game saves");
    }
    DateTime now = app().clock().Now();
    app().culture().FormatG(now, saveData.LastTimePlay);
    SettingsStore& store = app().store();
    const std::string& text = _writer.Write(saveData);
    Progress.Touring = _touring;
    Progress.SaveCheck = Crc32(text);
    // The progress before the save: a store that keeps the order of writes never holds a tour's save
    // without the fame it gave.
    store.SetString(_progressKey, _progressWriter.Write(Progress));
    store.SetString(_key, text);
    // Whole seconds, as the culture's text has them.
    char digits[24];
    const long long seconds = static_cast<long long>(std::floor(now.ToSeconds()));
    _stamp.assign(digits, std::to_chars(digits, digits + sizeof digits, seconds).ptr);
    store.SetString(_stampKey, _stamp);
    store.Save();
}

void Storage::KeepAside(const char* prefix, const std::string& text) {
    const DateTime now = app().clock().Now();
    const std::string aside =
        std::string(prefix) + "." + std::to_string(static_cast<long long>(std::floor(now.ToSeconds())));
    app().store().SetString(aside, text);
}

namespace {
std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
    return all;
}
}  // namespace

::SaveData Storage::Load_Internal() {
    SettingsStore& store = app().store();
    if (store.HasKey(kKey)) {
        std::string text = store.GetString(kKey).value_or("");
        std::string error;
        if (std::optional<::SaveData> loaded = ::SaveData::FromJson(text, &error)) {
            const std::vector<std::string> clamped = loaded->ClampToRanges();
            if (!clamped.empty()) {
                // Brought into range, and nothing of the text as it was is lost.
                if (!_keptBeforeClamp) KeepAside(kClampedKey, text);
                _keptBeforeClamp = true;
                Log::Warning("The stored save had values out of range (" + Joined(clamped) +
                             "); they are brought into range and the text as it was is kept aside");
            }
            return *loaded;
        }
        // Nothing of a save that does not read is lost: it moves aside and the game starts fresh.
        DateTime now = app().clock().Now();
        std::string aside =
            std::string(kBrokenKey) + "." + std::to_string(static_cast<long long>(std::floor(now.ToSeconds())));
        _asideKey = aside;
        _asideText = text;
        _unreadableKey = aside;
        if (KeepUnreadAside()) {
            Log::Error("The stored save could not be read (" + error + "); it is kept under \"" + aside +
                       "\" and a new game starts");
        } else {
            Log::Error("The stored save could not be read (" + error +
                       ") and there is no room to keep it "
                       "aside; a new game starts and nothing is written over the old save until there is");
        }
    }
    ::SaveData fresh = ::SaveData::CreateEmpty();
    Save_Internal(fresh);
    return fresh;
}

void Storage::FitToConfiguration(const StaticData& config) {
    const std::vector<std::string> clamped = SaveData.ClampToCaps(config);
    if (clamped.empty()) return;
    if (!_keptBeforeClamp) {
        if (std::optional<std::string> text = app().store().GetString(kKey)) KeepAside(kClampedKey, *text);
        _keptBeforeClamp = true;
    }
    Log::Warning("The stored save had upgrade levels above their caps (" + Joined(clamped) +
                 "); they are brought down to the caps and the text as it was is kept aside");
    Save_Internal(SaveData);
}

void Storage::SaveTour() {
    _touring = true;
    Save_Internal(SaveData);
    _touring = false;
}

ProgressData Storage::LoadProgress(bool& refused) {
    SettingsStore& store = app().store();
    ProgressData fresh;
    fresh.Statistics.FirstStarted = std::floor(app().clock().Now().ToSeconds());
    std::optional<std::string> text = store.GetString(kProgressKey);
    if (!text) return fresh;
    std::string error;
    if (std::optional<ProgressData> loaded = ProgressData::FromJson(*text, &error)) return *loaded;
    KeepAside(kProgressBrokenKey, *text);
    refused = true;
    Log::Error("The stored progress could not be read (" + error + "); it is kept aside and the tours start again");
    return fresh;
}

void Storage::FitToProgression(const Progression& progression) {
    const std::vector<std::string> clamped = Progress.ClampToRanges(progression);
    if (clamped.empty()) return;
    if (std::optional<std::string> text = app().store().GetString(kProgressKey)) KeepAside(kProgressClampedKey, *text);
    Log::Warning("The stored progress had values out of range (" + Joined(clamped) +
                 "); they are brought into range and the text as it was is kept aside");
    Save_Internal(SaveData);
}

void Storage::Save() { Save_Internal(SaveData); }

void Storage::Load() { SaveData = Load_Internal(); }

void Storage::ClearSaveData() {
    SettingsStore& store = app().store();
    // An unreadable save that is not kept aside yet stays: the next start tries again.
    if (KeepUnreadAside()) store.DeleteKey(kKey);
    store.DeleteKey(kStampKey);
    store.DeleteKey(kWelcomeBackKey);
    store.DeleteKey(kProgressKey);
    store.Save();
    // The reset reloads the scene next: until the new storage takes over, the old progress stays erased.
    _savesBlocked = true;
}

std::optional<std::string> Storage::Import(const ::SaveData& imported, const std::optional<ProgressData>& progress) {
    if (!MayWrite()) return std::nullopt;
    SettingsStore& store = app().store();
    const std::string base = std::string(kBeforeImportKey) + "." +
                             std::to_string(static_cast<long long>(std::floor(app().clock().Now().ToSeconds())));
    // Two imports within a second each keep what they replaced.
    std::string aside = base;
    for (int n = 2; store.HasKey(aside); ++n) aside = base + "#" + std::to_string(n);
    // The live copy, not the stored text: it holds the progress of the last seconds too.
    Save_Internal(SaveData);
    store.SetString(aside, SaveData.ToJson());
    store.SetString(
        std::string(kProgressKey) + ".beforeimport" + aside.substr(std::string_view(kBeforeImportKey).size()),
        Progress.ToJson());
    SaveData = imported;
    if (progress) {
        Progress = *progress;
    } else {
        Progress = ProgressData{};
        Progress.Statistics.FirstStarted = std::floor(app().clock().Now().ToSeconds());
    }
    Save_Internal(SaveData);
    Log::Info("A save code was imported; the save it replaced is kept under \"" + aside + "\"");
    _savesBlocked = true;
    return aside;
}

void Storage::LoadEditorData() {
    EditorSaveData = Load_Internal();
    wasLoad = true;
}

void Storage::SaveEditorData() {
    if (wasLoad && EditorSaveData) Save_Internal(*EditorSaveData);
}

bool Storage::CallByName(std::string_view method) {
    if (method == "Load") {
        LoadEditorData();
    } else if (method == "Clear") {
        // As a developer command on its own, no reload follows: the live save is written again later.
        ClearSaveData();
        _savesBlocked = false;
    } else if (method == "Save") {
        SaveEditorData();
    } else {
        return false;
    }
    return true;
}
