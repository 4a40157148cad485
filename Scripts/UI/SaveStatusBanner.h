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
    // The key of the strip's text for a fault in the string tables, or null when there is nothing to
    // say here: "save.browserFull" is "Your browser's storage is full: free some space, then the game
    // saves again".
    static const char* KeyFor(StoreHealth health, bool inBrowser);

    Ref<GameObject> Banner;
    Ref<Text> Message;

    void Update() override;

private:
    const char* _shown = nullptr;
};
