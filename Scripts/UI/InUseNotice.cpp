/*
 * Polls the store's health each frame and, on a change, shows or hides the notice and stops or
 * restores game time.
 */
#include "Scripts/UI/InUseNotice.h"

#include "Engine/App.h"

const char* InUseNotice::KeyFor(SettingsStore& store) {
    return store.InBrowser() ? "save.otherTab" : "save.otherWindow";
}

void InUseNotice::Start() {
    PlayHere->onClick.AddListener([this] { app().store().AskToWrite(); });
    Message->text = app().strings().Get(KeyFor(app().store()));
    Update();
}

void InUseNotice::Update() {
    const bool waiting = app().store().Health() == StoreHealth::InUse;
    // Show must run only on a change: a second Show(true) would save the stopped scale, 0, and the
    // game would stay paused afterwards.
    if (waiting != _shown) Show(waiting);
}

void InUseNotice::Show(bool shown) {
    _shown = shown;
    if (GameObject* panel = Panel.get()) panel->SetActive(shown);
    Time& time = app().time();
    if (shown) {
        _savedScale = time.timeScale;
        time.timeScale = 0;
    } else {
        time.timeScale = _savedScale;
    }
}

void InUseNotice::OnDestroy() {
    // The scene is rebuilt when this game takes over: the new one starts at full speed.
    if (_shown) app().time().timeScale = _savedScale;
}
