#pragma once
// The settings store of the browser: window.localStorage, every key prefixed "busker:" so that other
// pages of the same origin keep theirs. localStorage writes synchronously, so every change is stored
// the moment it is made and Save() has nothing left to hand over.
//
// Texts cross between the page and the game byte for byte: a lone surrogate in a stored text reaches
// the game as bytes no UTF-8 reader accepts (so a save holding one is refused, not loaded altered),
// and those bytes are written back as the same UTF-16 (so it is kept aside unchanged).
#include "Engine/Services.h"

class LocalStorageSettingsStore : public SettingsStore {
public:
    static constexpr const char* kPrefix = "busker:";

    // What the page found before the game started: whether the browser lets it use storage at all,
    // and whether another tab of the game holds it (then this one plays on without writing).
    LocalStorageSettingsStore();

    StoreHealth Health() override;
    bool HasKey(const std::string& key) override;
    // What the browser holds now; a key that cannot be read counts as missing.
    std::optional<std::string> GetString(const std::string& key) override;
    // A refused write (storage full or switched off) is logged once until one succeeds again; the next
    // save writes everything again. Nothing is written while another tab holds the game.
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    // Our keys, without the prefix, sorted.
    std::vector<std::string> Keys() override;
    WriterEvent PollWriter() override;
    // The page lets the save go itself, right after the game's last save (loader.js).
    void LetGo() override { acknowledged_ = false; }
    void AskToWrite() override;
    bool InBrowser() const override { return true; }
    void Save() override {}
    bool WaitUntilStored(std::chrono::milliseconds) override { return Health() == StoreHealth::Ok; }

private:
    void WriteWorked(bool worked, const std::string& key);

    bool blocked_ = false;  // the browser refuses the page its storage
    bool failing_ = false;  // the latest write was refused
    // This tab holds the save and the game knows it: until the game has read what the tab before it
    // saved, it writes nothing.
    bool acknowledged_ = false;
};
