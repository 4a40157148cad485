/*
 * Runs the cycle of the x2 offer. Init starts a wait, Update counts it down and, if a rewarded
 * video is ready at its end, ShowBonus puts the button up for a limited time. HideBonus, after a
 * press or when that time ends, moves on to the next bonus type and starts the wait again. A
 * watched video ends in Fin, which adds time to the pressed type in MainManager and raises the
 * event that other views listen to.
 */
#include "Scripts/UI/BonusButtonView.h"

#include <cctype>
#include <cmath>
#include <string>

#include "Engine/Log.h"
#include "Scripts/Managers/AdsController.h"
#include "Scripts/Managers/MainManager.h"

namespace {
const StaticData& Config() { return MainManager::Instance()->StaticData; }
}  // namespace

const char* BonusButtonView::BonusTypeName(BonusType type) {
    switch (type) {
        case BonusType::Money: return "Money";
        case BonusType::Speed: return "Speed";
        case BonusType::Fans: return "Fans";
    }
    return "Money";
}

std::string BonusButtonView::DurationCaption(float seconds, const Strings& strings) {
    const long long s = static_cast<long long>(std::lround(seconds));
    // Only whole minutes use the minute text: 120 gives 2 minutes, 90 stays 90 seconds, and 59.6
    // rounds to 60 and so gives 1 minute.
    if (s >= 60 && s % 60 == 0) return strings.Format("bonus.forMinutes", {std::to_string(s / 60)});
    return strings.Format("bonus.forSeconds", {std::to_string(s)});
}

void BonusButtonView::Init() {
    timeToShow = Config().CooldownBonus_x2;
    BonusButton->onClick.RemoveAllListeners();
    BonusButton->onClick.AddListener([this] { OnClickBonus(); });
    // An offer still on screen from before a world change keeps its type, so a press pays the bonus
    // its icon shows; otherwise the rotation starts again with money.
    if (!BonusButton->gameObject().activeSelf()) _currentType = BonusType::Money;
    // A cooldown of 0 means a permanent offer: Update then returns early, and a press neither
    // hides the button nor moves the rotation on.
    if (Config().CooldownBonus_x2 == 0) ShowBonus();
}

void BonusButtonView::ShowBonus() {
    // The type's value indexes both the icons and the keys below, so their order must follow the
    // enum.
    IconImage->sprite = BonusIcons.at(static_cast<size_t>(_currentType));
    const Strings& strings = app().strings();
    const char* keys[] = {"bonus.money", "bonus.speed", "bonus.fans"};
    TextBonus->text = strings.Get(keys[static_cast<size_t>(_currentType)]);
    if (DurationText) DurationText->text = DurationCaption(Config().TimeBonus_x2, strings);
    _leftShowBonus = Config().ShowTimeBonus_x2;
    BonusButton->gameObject().SetActive(true);
}

void BonusButtonView::Update() {
    const StaticData& config = MainManager::Instance(_manager)->StaticData;
    if (config.CooldownBonus_x2 == 0) return;
    const float dt = app().time().deltaTime;
    if (_leftShowBonus > 0) {
        _leftShowBonus -= dt;
        // Exactly 0 ends the time too: it would pass neither test again and stay for good.
        if (_leftShowBonus <= 0) HideBonus();
        else TimeImage->fillAmount = _leftShowBonus / config.ShowTimeBonus_x2;
    }
    // ShowBonus leaves timeToShow at or below 0, so no new wait runs until HideBonus or Init sets
    // it. With no video ready, a whole new wait begins.
    if (timeToShow > 0) {
        timeToShow -= dt;
        if (timeToShow <= 0) {
            const bool ready = AdsController::Instance && AdsController::Instance->IsRewardedReady();
            Log::Trace(LogLevel::Info,
                       ready ? "bonusbuttonview check videoloaded=True" : "bonusbuttonview check videoloaded=False");
            if (ready) ShowBonus();
            else timeToShow = config.CooldownBonus_x2;
        }
    }
}

void BonusButtonView::HideBonus() {
    _leftShowBonus = -1;
    // Wraps after the last type: fans, 2, gives (2 + 1) % 3 = 0, money.
    _currentType = static_cast<BonusType>((static_cast<int>(_currentType) + 1) % kBonusTypeCount);
    BonusButton->gameObject().SetActive(false);
    timeToShow = Config().CooldownBonus_x2;
}

void BonusButtonView::OnClickBonus() {
    _leftShowBonus = -1;
    // Kept before HideBonus moves _currentType on; Fin runs later and must pay the type that was
    // pressed.
    _savedType = _currentType;
    // The callback may outlive this view, so it holds a Ref and does nothing once the view is
    // gone.
    Ref<BonusButtonView> self(this);
    if (AdsController::Instance)
        AdsController::Instance->ShowRewardedAd([self] {
            if (BonusButtonView* v = self.get()) v->Fin();
        });
    if (Config().CooldownBonus_x2 != 0) HideBonus();
}

void BonusButtonView::Fin() {
    MainManager* mm = MainManager::Instance();
    const float add = Config().TimeBonus_x2;
    // Time is added to what is left, so a second video extends a running bonus: 40 seconds left
    // plus 60 makes 100.
    switch (_savedType) {
        case BonusType::Money: mm->BonusMoneyLeftTime += add; break;
        case BonusType::Speed: mm->BonusSpeedLeftTime += add; break;
        case BonusType::Fans: mm->BonusFansLeftTime += add; break;
    }
    if (mm->OnActivateBonus.HasListeners()) mm->OnActivateBonus.Invoke();
}
