#pragma once
// The strip that tells the player their progress is not being kept, why, and what to do: shown while
// the settings store reports a fault, gone once the fault is, on every target that draws the
// interface. Another game writing the same save has a notice of its own (InUseNotice).
#include <string>

#include "Engine/Scene.h"
#include "Engine/Services.h"
#include "Engine/UI.h"

// Labels shrink a long line to fit: a notice reads better with its reason and its advice on lines of
// their own, so each clause after ": ", ". " or "; " starts a line.
std::string OneClauseALine(std::string text);

class SaveStatusBanner : public Component {
public:
    static constexpr const char* kBrowserFull =
        "Your browser's storage is full: free some space, then the game saves again";
    static constexpr const char* kBrowserOff =
        "Your browser does not let this page store anything: allow site data for it, then the game saves again";
    static constexpr const char* kDiskFailing =
        "Progress can't be saved right now: free some disk space, then the game saves again";
    static constexpr const char* kReadOnly =
        "Progress can't be saved: the save file can only be read. Make it writable, then start the game again";
    static constexpr const char* kNotRead =
        "Progress can't be saved: the save file could not be read. Close what holds it, then start the game again";
    // The strip's text for a fault, or null when there is nothing to say here.
    static const char* TextFor(StoreHealth health, bool inBrowser);

    Ref<GameObject> Banner;
    Ref<Text> Message;

    void Update() override;

private:
    const char* _shown = nullptr;
};
