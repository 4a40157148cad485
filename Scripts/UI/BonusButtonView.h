#pragma once
// The timed x2 offer: from time to time, while a rewarded video is ready, a button offers money,
// speed or fans x2 in a fixed rotation; a watched video adds time to that bonus.
#include <string>
#include <vector>

#include "Engine/Mesh.h"
#include "Engine/Strings.h"
#include "Engine/UI.h"

class MainManager;

class BonusButtonView : public Component {
public:
    enum class BonusType : int { Money = 0, Speed = 1, Fans = 2 };
    static constexpr int kBonusTypeCount = 3;
    static const char* BonusTypeName(BonusType type);
    // "FOR 1 MIN", "FOR 90 S".
    static std::string DurationCaption(float seconds, const Strings& strings);

    std::vector<SpriteRef> BonusIcons;  // one per type, by its value
    Ref<Button> BonusButton;
    Ref<Image> IconImage;
    Ref<Image> TimeImage;
    Ref<Text> TextBonus;
    Ref<Text> DurationText;  // how long the bonus runs
    float timeToShow = 0;

    void Init();
    void ShowBonus();
    void HideBonus();
    void OnClickBonus();
    void Fin();
    void Can() {}
    void Update() override;

    BonusType currentType() const { return _currentType; }
    BonusType savedType() const { return _savedType; }
    float leftShowBonus() const { return _leftShowBonus; }

private:
    Ref<MainManager> _manager;
    float _leftShowBonus = -1;
    BonusType _currentType = BonusType::Money;
    BonusType _savedType = BonusType::Money;
};
