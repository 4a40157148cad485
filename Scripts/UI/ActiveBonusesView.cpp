/*
 * Switches the x2 bonus indicators on and off and keeps their countdowns current, from the
 * remaining times held in MainManager. Init subscribes to the bonus event and starts a repeating
 * routine. The event is what switches indicators on; the routine only rewrites the texts and
 * switches off an indicator whose time has run out.
 */
#include "Scripts/UI/ActiveBonusesView.h"

#include <cmath>
#include <cstdio>

#include "Engine/Log.h"
#include "Scripts/Managers/MainManager.h"

namespace {
// "D2": at least two digits, a minus sign before them.
std::string D2(long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 0 ? "-%02lld" : "%02lld", v < 0 ? -v : v);
    return buf;
}

void Refresh(float t, GameObject* indicator, const Ref<Text>& label) {
    if (t > 0) {
        label->text = ActiveBonusesView::CountdownText(t);
    } else if (indicator && indicator->activeSelf()) {
        indicator->SetActive(false);
    }
}
}  // namespace

std::string ActiveBonusesView::CountdownText(float t) {
    const long long minutes = static_cast<long long>(t / 60);
    // Both parts drop fractions: 125.9 gives 2 minutes and 5 seconds, "02:05". The last partial
    // second reads "00:00" while its indicator is still on.
    const long long seconds = static_cast<long long>(std::fmod(t, 60.f));
    return D2(minutes) + ":" + D2(seconds);
}

void ActiveBonusesView::Init() {
    MainManager::Instance()->OnActivateBonus += [this] { OnChangeBonus(); };
    // Without this a second Init would leave two refresh routines running.
    StopAllRoutines();
    UpdateTimers();
}

void ActiveBonusesView::UpdateTimers() {
    // The first refresh comes one wait after the start, then one every wait.
    bool first = true;
    // The returned value is the wait before the next call.
    StartRoutine([this, first]() mutable {
        if (!first) ManualUpdateTimers();
        first = false;
        return colldown;
    });
}

void ActiveBonusesView::OnChangeBonus() {
    Log::Trace(LogLevel::Info, "activebonus");
    MainManager* mm = MainManager::Instance();
    BonusMoney->SetActive(mm->BonusMoneyLeftTime > 0);
    BonusSpeed->SetActive(mm->BonusSpeedLeftTime > 0);
    BonusFans->SetActive(mm->BonusFansLeftTime > 0);
    // Shows the added time at once instead of at the routine's next turn.
    ManualUpdateTimers();
}

void ActiveBonusesView::ManualUpdateTimers() {
    MainManager* mm = MainManager::Instance();
    Refresh(mm->BonusMoneyLeftTime, BonusMoney.get(), TimeMoney);
    Refresh(mm->BonusSpeedLeftTime, BonusSpeed.get(), TimeSpeed);
    Refresh(mm->BonusFansLeftTime, BonusFans.get(), TimeFans);
}
