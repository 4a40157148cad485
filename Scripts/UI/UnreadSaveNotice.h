#pragma once
// Told once, at the start that found it: the stored save could not be read, it is kept aside, and a
// new game has started. COPY puts the kept text on the clipboard, so the player can keep it and have
// it recovered.
#include "Engine/Scene.h"
#include "Engine/UI.h"

class UnreadSaveNotice : public Component {
public:
    static constexpr const char* kText = "Your saved game could not be read. It is kept safe; a new game has started";
    static constexpr const char* kCopied = "Copied: keep the text somewhere safe to have your game recovered";
    static constexpr const char* kNotCopied = "It could not be copied: the text is kept in the game's storage";

    Ref<GameObject> Panel;
    Ref<Text> Message;
    Ref<Button> CopyButton;
    Ref<Button> CloseButton;

    void Start() override;

private:
    void Copy();
};
