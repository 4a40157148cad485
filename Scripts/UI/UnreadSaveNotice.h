#pragma once
// Told once, at the start that found it: the stored save could not be read, it is kept aside, and a
// new game has started. COPY puts the kept text on the clipboard, so the player can keep it and have
// it recovered.
#include "Engine/Scene.h"
#include "Engine/UI.h"

class UnreadSaveNotice : public Component {
public:
    Ref<GameObject> Panel;
    Ref<Text> Message;
    Ref<Button> CopyButton;
    Ref<Button> CloseButton;

    void Start() override;

private:
    void Copy();
};
