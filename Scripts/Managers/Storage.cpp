#include "Scripts/Managers/Storage.h"

#include <cmath>

#include "Engine/App.h"
#include "Engine/Log.h"

void Storage::Init() {
    Singleton::Init();
    timerSave = app().time().realtimeSinceStartup();
    SaveData = Load_Internal();
}

void Storage::Update() {
    float now = app().time().realtimeSinceStartup();
    if (now - timerSave > _cooldownSave) {
        timerSave = app().time().realtimeSinceStartup();
        Save_Internal(SaveData);
    }
}

bool Storage::KeepAside() {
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
    if (_asideKey) {
        if (!KeepAside()) return;
        Log::Info("There is room again: the unreadable save is kept aside and the game saves");
    }
    DateTime now = app().clock().Now();
    saveData.LastTimePlay = app().culture().FormatG(now);
    SettingsStore& store = app().store();
    store.SetString(kKey, saveData.ToJson());
    // Whole seconds, as the culture's text has them.
    store.SetString(kStampKey, std::to_string(static_cast<long long>(std::floor(now.ToSeconds()))));
    store.Save();
}

::SaveData Storage::Load_Internal() {
    SettingsStore& store = app().store();
    if (store.HasKey(kKey)) {
        std::string text = store.GetString(kKey).value_or("");
        std::string error;
        if (std::optional<::SaveData> loaded = ::SaveData::FromJson(text, &error)) return *loaded;
        // Nothing of a save that does not read is lost: it moves aside and the game starts fresh.
        DateTime now = app().clock().Now();
        std::string aside = std::string(kBrokenKey) + "." +
                            std::to_string(static_cast<long long>(std::floor(now.ToSeconds())));
        _asideKey = aside;
        _asideText = text;
        if (KeepAside()) {
            Log::Error("The stored save could not be read (" + error + "); it is kept under \"" + aside +
                       "\" and a new game starts");
        } else {
            Log::Error("The stored save could not be read (" + error + ") and there is no room to keep it "
                       "aside; a new game starts and nothing is written over the old save until there is");
        }
    }
    ::SaveData fresh = ::SaveData::CreateEmpty();
    Save_Internal(fresh);
    return fresh;
}

void Storage::Save() { Save_Internal(SaveData); }

void Storage::Load() { SaveData = Load_Internal(); }

void Storage::ClearSaveData() {
    SettingsStore& store = app().store();
    // An unreadable save that is not kept aside yet stays: the next start tries again.
    if (KeepAside()) store.DeleteKey(kKey);
    store.DeleteKey(kStampKey);
    store.DeleteKey(kWelcomeBackKey);
    store.Save();
    // The reset reloads the scene next: until the new storage takes over, the old progress stays erased.
    _savesBlocked = true;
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
