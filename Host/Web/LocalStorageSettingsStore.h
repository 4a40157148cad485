#pragma once
// The settings store of the browser: window.localStorage, every key prefixed "busker:" so that other
// pages of the same origin keep theirs. localStorage writes synchronously, so every change is stored
// the moment it is made and Save() has nothing left to hand over.
#include "Engine/Services.h"

class LocalStorageSettingsStore : public SettingsStore {
public:
    static constexpr const char* kPrefix = "busker:";

    bool HasKey(const std::string& key) override;
    std::optional<std::string> GetString(const std::string& key) override;
    // A refused write (storage full or switched off) is logged; the next save tries again.
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    // Our keys, without the prefix, sorted.
    std::vector<std::string> Keys() override;
    void Save() override {}
    bool WaitUntilStored(std::chrono::milliseconds) override { return true; }
};
