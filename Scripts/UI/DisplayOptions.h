#pragma once
// The options for the eyes and the battery: the frame rate (60 or 30 a second), reduced motion and
// larger text.
// Kept in the settings store beside the save; the store's choice wins over the device's default.
#include "Engine/Input.h"
#include "Engine/Scene.h"
#include "Engine/Services.h"
#include "Engine/UI.h"

class DisplayOptions : public Component {
public:
    static constexpr const char* kFrameRateKey = "framerate";
    static constexpr const char* kReducedMotionKey = "reducedmotion";
    static constexpr const char* kLargerTextKey = "largertext";

    Ref<Button> FrameRateButton;
    Ref<Text> FrameRateText;
    Ref<Toggle> ToggleMotion;
    Ref<Toggle> ToggleText;

    void Awake() override;
    // The player's choices in `store` over the defaults the target put in `screen`; a stored value
    // that is not one of ours is ignored.
    static void Apply(SettingsStore& store, Screen& screen);
    // "60 FPS" in the app's language.
    static std::string FrameRateCaption(const App& app);

private:
    void ClickFrameRate();
    void MotionChange(bool reduced);
    void TextChange(bool larger);
};
