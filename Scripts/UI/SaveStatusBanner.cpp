#include "Scripts/UI/SaveStatusBanner.h"

#include "Engine/App.h"

std::string OneClauseALine(std::string text) {
    for (const char* mark : {": ", ". ", "; "})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) text[at + 1] = '\n';
    return text;
}

const char* SaveStatusBanner::TextFor(StoreHealth health, bool inBrowser) {
    switch (health) {
        case StoreHealth::Ok:
        case StoreHealth::InUse: return nullptr;
        // The page finds storage switched off as a save it cannot read.
        case StoreHealth::Unread: return inBrowser ? kBrowserOff : kNotRead;
        case StoreHealth::ReadOnly: return inBrowser ? kBrowserOff : kReadOnly;
        case StoreHealth::WriteFailing: return inBrowser ? kBrowserFull : kDiskFailing;
    }
    return nullptr;
}

void SaveStatusBanner::Update() {
    GameObject* banner = Banner.get();
    if (!banner) return;
    SettingsStore& store = app().store();
    const char* text = TextFor(store.Health(), store.InBrowser());
    if (text && Message && text != _shown) {
        _shown = text;
        Message->text = OneClauseALine(text);
    }
    const bool show = text != nullptr;
    if (banner->activeSelf() != show) banner->SetActive(show);
}
