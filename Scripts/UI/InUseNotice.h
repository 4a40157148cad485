#pragma once
// While another game writes the same save, this one waits under a notice: the game dimmed and
// paused behind it, every pointer taken, so nothing can be bought that would be lost. "Play here"
// asks the writing game to let go; once it has, the storage reloads what it saved.
#include "Engine/Scene.h"
#include "Engine/UI.h"

class SettingsStore;

class InUseNotice : public Component {
public:
    // "Busker is open in another tab" (or window), in the string tables.
    static const char* KeyFor(SettingsStore& store);

    Ref<GameObject> Panel;
    Ref<Text> Message;
    Ref<Button> PlayHere;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show(bool shown);

    bool _shown = false;
    float _savedScale = 1;
};
