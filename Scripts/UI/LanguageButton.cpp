/*
 * Steps through the game's languages and rebuilds the scene in the chosen one. Click saves the
 * game, stores the language code, switches the language and only then reloads, so the new scene
 * builds its texts from the new tables.
 */
#include "Scripts/UI/LanguageButton.h"

#include "Engine/App.h"
#include "Engine/Log.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/MainWindow.h"

void LanguageButton::Awake() {
    NextButton->onClick.AddListener([this] { Click(); });
}

std::string LanguageButton::NextLanguage(const std::string& code) {
    const auto& all = Strings::Languages();
    // The last language wraps to the first: of three, index 2 gives (2 + 1) % 3 = 0. An unknown
    // code also gives the first.
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i].code == code) return std::string(all[(i + 1) % all.size()].code);
    return std::string(all.front().code);
}

std::string LanguageButton::ChosenLanguage(SettingsStore& store) {
    std::optional<std::string> code = store.GetString(kStoreKey);
    if (!code) return {};
    if (!Strings::FindLanguage(*code)) {
        Log::Warning("the stored language is not one the game has; the device's stays");
        return {};
    }
    return *code;
}

void LanguageButton::Click() {
    const std::string next = NextLanguage(app().strings().language());
    // The game as it stands first: the new scene's storage loads it again.
    Storage* storage = Storage::Instance();
    storage->Save_Internal(storage->SaveData);
    SettingsStore& store = app().store();
    store.SetString(kStoreKey, next);
    store.Save();
    app().SetLanguage(next);
    app().ReloadActiveScene(MainWindow::kOptionsStayOpen);
}
