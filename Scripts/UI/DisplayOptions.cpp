/*
 * Connects the display controls to the screen settings and the settings store. Each handler
 * changes the live Screen first, then stores the choice as text, which Apply reads back over the
 * defaults. The frame rate needs nothing more, larger text needs a new layout, and reduced motion
 * needs the scene rebuilt.
 */
#include "Scripts/UI/DisplayOptions.h"

#include <string>

#include "Engine/App.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/MainWindow.h"

void DisplayOptions::Awake() {
    FrameRateButton->onClick.AddListener([this] { ClickFrameRate(); });
    ToggleMotion->onValueChanged.AddListener([this](bool on) { MotionChange(on); });
    ToggleText->onValueChanged.AddListener([this](bool on) { TextChange(on); });
}

void DisplayOptions::Apply(SettingsStore& store, Screen& screen) {
    if (std::optional<std::string> fps = store.GetString(kFrameRateKey)) {
        // Only these two texts reach stoi, so it cannot throw on a damaged value.
        if (*fps == "30" || *fps == "60") screen.frameRate = std::stoi(*fps);
    }
    if (std::optional<std::string> still = store.GetString(kReducedMotionKey)) {
        if (*still == "1" || *still == "0") screen.reducedMotion = *still == "1";
    }
    if (std::optional<std::string> larger = store.GetString(kLargerTextKey)) {
        if (*larger == "1" || *larger == "0") screen.largerText = *larger == "1";
    }
}

std::string DisplayOptions::FrameRateCaption(const App& app) {
    return app.strings().Format("options.fps", {std::to_string(app.screen().frameRate)});
}

void DisplayOptions::ClickFrameRate() {
    Screen& screen = app().screen();
    // Anything other than 60 goes to 60, so a default outside the pair joins it at the first
    // press.
    screen.frameRate = screen.frameRate == 60 ? 30 : 60;
    FrameRateText->text = FrameRateCaption(app());
    SettingsStore& store = app().store();
    store.SetString(kFrameRateKey, std::to_string(screen.frameRate));
    store.Save();
}

void DisplayOptions::MotionChange(bool reduced) {
    app().screen().reducedMotion = reduced;
    Storage* storage = Storage::Instance();
    // The reload below brings a new storage that loads the save again; progress not written here
    // would be lost.
    storage->Save_Internal(storage->SaveData);
    SettingsStore& store = app().store();
    store.SetString(kReducedMotionKey, reduced ? "1" : "0");
    store.Save();
    // The animations are made with the scene.
    app().ReloadActiveScene(MainWindow::kOptionsStayOpen);
}

void DisplayOptions::TextChange(bool larger) {
    app().screen().largerText = larger;
    SettingsStore& store = app().store();
    store.SetString(kLargerTextKey, larger ? "1" : "0");
    store.Save();
    // Sizes are applied as the interface is laid out, so a new layout of all of it shows them at once.
    MarkUiLayoutDirty(scene());
}
