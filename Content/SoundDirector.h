#pragma once
// What the player hears when: the current world's music at the music setting's volume, an effect for
// every action of the game and its interface, silence while the app is in the background or under a
// video. It listens and never changes the game. The effects switch of the options panel is its own,
// kept under its own key of the settings store beside the save.
#include <string>
#include <vector>

#include "Engine/AdService.h"
#include "Engine/Scene.h"
#include "Engine/UI.h"

class Audio;
class BaseWindow;
class MainWindow;
class RewardWindow;
class World;

class SoundDirector : public Component {
public:
    static constexpr const char* kEffectsKey = "effects";  // "1" on (also when absent), "0" off

    Ref<MainWindow> Window;
    Ref<Toggle> ToggleEffects;  // on = effects off, as the other switches of the panel

    // The track of each world, in the worlds' order.
    static const char* TrackOf(int world);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;

private:
    void Play(const char* effect, float pan = 0);
    void EffectsChange(bool isOn);
    void ClickBuy(int kind);
    void Listen();
    float PanOf(float screenX) const;

    Audio* audio_ = nullptr;
    Ref<World> world_;  // a new world means the game manager's events were emptied
    int level_ = -1;
    int upgradeWorld_ = -1;
    int upgrades_[3] = {0, 0, 0};
    std::vector<Ref<BaseWindow>> windows_;
    std::vector<char> open_;
    bool optionsOpen_ = false;
    bool offerShown_ = false;
    bool flyShown_ = false;
    bool rewardVideo_ = false;  // the video playing was asked for by a reward window
    bool rewardDue_ = false;
    Event<const std::string&, const AdInfo&>::Handle displayed_ = 0, hidden_ = 0;
    Event<const std::string&, const Reward&, const AdInfo&>::Handle rewarded_ = 0;
};
