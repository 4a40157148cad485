#pragma once
// A settings store that lives in memory only, for unit tests. Save() takes a snapshot of what a
// real store would have on disk, so a test can tell "set" from "saved".
#include <map>
#include <string>

#include "Engine/Services.h"

class MemorySettingsStore : public SettingsStore {
public:
    bool HasKey(const std::string& key) override;
    std::optional<std::string> GetString(const std::string& key) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<std::string> Keys() override;
    void Save() override;
    bool WaitUntilStored(std::chrono::milliseconds timeout) override;
    StoreHealth Health() override { return health_; }

    // Tests play a store in trouble with it.
    void SetHealth(StoreHealth health) { health_ = health; }

    // What the last Save() handed over.
    const std::map<std::string, std::string>& Stored() const { return stored_; }
    int SaveCount() const { return saveCount_; }

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> stored_;
    int saveCount_ = 0;
    StoreHealth health_ = StoreHealth::Ok;
};
