/*
 * Each frame turns the store's health into a text key, or null, and shows or hides the strip to
 * match.
 */
#include "Scripts/UI/SaveStatusBanner.h"

#include "Engine/App.h"

std::string OneClauseALine(std::string text) {
    // Only the space after a mark is replaced, so the length and the positions still to be
    // searched hold: "Full: free space" breaks after the colon.
    for (const char* mark : {": ", ". ", "; "})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) text[at + 1] = '\n';
    return text;
}

const char* SaveStatusBanner::KeyFor(StoreHealth health, bool inBrowser) {
    switch (health) {
        case StoreHealth::Ok:
        case StoreHealth::InUse: return nullptr;
        // The page finds storage switched off as a save it cannot read.
        case StoreHealth::Unread: return inBrowser ? "save.browserOff" : "save.notRead";
        case StoreHealth::ReadOnly: return inBrowser ? "save.browserOff" : "save.readOnly";
        case StoreHealth::WriteFailing: return inBrowser ? "save.browserFull" : "save.diskFailing";
    }
    return nullptr;
}

void SaveStatusBanner::Update() {
    GameObject* banner = Banner.get();
    if (!banner) return;
    SettingsStore& store = app().store();
    const char* key = KeyFor(store.Health(), store.InBrowser());
    // This compares pointers, not text; KeyFor returns literals, so the kept pointer stays valid.
    // _shown survives hiding, so the same fault coming back reuses its text.
    if (key && Message && key != _shown) {
        _shown = key;
        Message->text = OneClauseALine(app().strings().Get(key));
    }
    const bool show = key != nullptr;
    if (banner->activeSelf() != show) banner->SetActive(show);
}
