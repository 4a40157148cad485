#pragma once
// The save manager: owns the one live save, writes it under "gamedata" every 3 s of real time and
// whenever asked, stamping the time of each write.
#include <optional>
#include <string>
#include <string_view>

#include "Scripts/Data/ProgressData.h"
#include "Scripts/Data/SaveData.h"
#include "Scripts/Data/SaveWriter.h"
#include "Scripts/Managers/Singlton.h"

struct Progression;

class Storage : public Singleton<Storage> {
public:
    static constexpr const char* kKey = "gamedata";
    // Where a stored text that does not parse is kept, so that nothing of it is lost.
    static constexpr const char* kBrokenKey = "gamedata.unreadable";
    // Where the stored text of a save that had to be brought into range is kept as it was.
    static constexpr const char* kClampedKey = "gamedata.beforeclamp";
    // The stamp in a form that does not depend on the culture, kept beside the save.
    static constexpr const char* kStampKey = "gamedata.stamp";
    // Where the save an import replaced is kept, followed by the second of the import.
    static constexpr const char* kBeforeImportKey = "gamedata.beforeimport";
    // A welcome-back reward shown and not yet taken, kept beside the save so that its format stays.
    static constexpr const char* kWelcomeBackKey = "gamedata.welcomeback";
    // Tours, fame, milestones and statistics, written with every save of "gamedata".
    static constexpr const char* kProgressKey = "gamedata.progress";
    static constexpr const char* kProgressBrokenKey = "gamedata.progress.unreadable";
    static constexpr const char* kProgressClampedKey = "gamedata.progress.beforeclamp";

    float _cooldownSave = 3;
    float timerSave = 0;
    ::SaveData SaveData;
    ProgressData Progress;
    std::optional<::SaveData> EditorSaveData;
    bool wasLoad = false;

    void Init() override;
    void Update() override;

    void Save_Internal(::SaveData& saveData);
    ::SaveData Load_Internal();
    void Save();
    void Load();
    void ClearSaveData();
    void LoadEditorData();
    void SaveEditorData();

    // Keeps the current progress aside under a key of its own, then stores `imported` in its place and
    // writes nothing more: the caller rebuilds the scene, whose new storage loads it. Returns the key,
    // or nullopt when this game may not write (the import would be lost at quit).
    // Without a progress (a code of the first version) the game goes on as one that never toured.
    std::optional<std::string> Import(const ::SaveData& imported, const std::optional<ProgressData>& progress);

    // Writes the save and its progress as the end of a tour: should the save's half not reach the disk,
    // the next start finishes the tour from the progress.
    void SaveTour();

    // Upgrade levels above the configuration's caps come down to them; the text as it was is kept
    // aside. The game manager calls it once the configuration is loaded.
    void FitToConfiguration(const StaticData& config);
    // Fame and milestones come into the designers' ranges; the text as it was is kept aside.
    void FitToProgression(const Progression& progression);

    // The developer commands "Load", "Clear" and "Save".
    bool CallByName(std::string_view method) override;

    // After an erasure nothing may write the old progress back before the scene is rebuilt.
    bool savesBlocked() const { return _savesBlocked; }

    // Whether what the player does now can be kept: a purchase, a claim or an import asks first, and a
    // game that may not write changes nothing.
    bool MayWrite();
    // Another game asked to play on this save: this one saves, then lets the store go.
    void HandOver();
    // Where the save that could not be read at this start is kept aside, when it is.
    const std::optional<std::string>& unreadableKey() const { return _unreadableKey; }
    // Its text as it was stored, for the player to copy and keep.
    std::optional<std::string> UnreadableText();

private:
    void PollWriter();
    void KeepAside(const char* prefix, const std::string& text);
    // Keeps the unreadable save aside; false while the store cannot take it.
    bool KeepUnreadAside();
    // The stored progress, or a fresh one; `refused` is set when a stored one was unreadable.
    ProgressData LoadProgress(bool& refused);
    // A tour whose save did not reach the disk is finished on the save that did.
    void FinishInterruptedTour();

    // The autosave's texts keep their buffers from one save to the next, so it allocates nothing.
    SaveWriter _writer;
    ProgressWriter _progressWriter;
    // Set for the one write that ends a tour.
    bool _touring = false;
    const std::string _key = kKey, _stampKey = kStampKey, _progressKey = kProgressKey;
    std::string _stamp;
    bool _savesBlocked = false;
    bool _keptBeforeClamp = false;
    // An unreadable save the store could not take aside yet (storage full): until it is kept, nothing
    // is written over it, and every save tries again.
    std::optional<std::string> _asideKey, _asideText;
    std::optional<std::string> _unreadableKey;
    // The right to write is asked after this often, in real seconds: a stat or a call into the page.
    static constexpr float kWriterPollEvery = 0.25f;
    float _writerPolled = 0;
};
