#pragma once
// The options' language, whose caption names the language of the texts in its own words: a press
// goes on to the next one. The choice is kept in the settings store beside the save, so it outlives a reset.
#include <string>

#include "Engine/Scene.h"
#include "Engine/Services.h"
#include "Engine/UI.h"

class LanguageButton : public Component {
public:
    static constexpr const char* kStoreKey = "language";

    Ref<Button> NextButton;

    void Awake() override;
    // The language after `code` in the options' order, English after the last.
    static std::string NextLanguage(const std::string& code);
    // The player's choice, when the store holds one we ship, else empty.
    static std::string ChosenLanguage(SettingsStore& store);

private:
    void Click();
};
