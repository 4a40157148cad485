// The main window's three upgrades: prices, the buy buttons' state, purchases and the free level
// changes of the developer buttons.
#include <stdexcept>

#include "Engine/Animator.h"
#include "Engine/App.h"
#include "Scripts/Managers/MainManager.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/MyUtils.h"
#include "Scripts/UI/MainWindow.h"
#include "Scripts/UI/PriceTag.h"

namespace {

enum class Kind { Objects, Speed, Fans };
constexpr Kind kKinds[] = {Kind::Objects, Kind::Speed, Kind::Fans};

// Everything that belongs to one upgrade: its level in the current world, its cap, its price, its
// controls, its event and its purchase effect.
struct Row {
    MainManager& manager;
    int& level;
    int cap;
    double (IBalanceLogic::*price)() const;
    Ref<Button>& button;
    Ref<Image>& view;
    Ref<Text>& priceLabel;
    Event<>& changed;
    Ref<ParticleSystem>& effect;

    double Price() const {
        IBalanceLogic* logic = manager.BalanceLogic.get();
        // The game manager makes it on its first frame; a price asked earlier is a fault of the caller.
        if (!logic) throw std::logic_error("upgrade prices asked before the game manager's first frame");
        return (logic->*price)();
    }
};

Row RowOf(MainWindow& w, Kind kind, MainManager& mm, SaveData& save) {
    UpgradesData& up = save.Worlds.at(save.CurrentWorld).Upgrades;
    const UpgradeStaticData& caps = mm.StaticData.WorldsStatic.at(save.CurrentWorld).UpgradesStatic;
    switch (kind) {
        case Kind::Objects:
            return {mm,
                    up.LevelCountObjects,
                    caps.MaxLevelObjects,
                    &IBalanceLogic::GetCurrentPriceObject,
                    w.LevelObjects,
                    w.LevelObjectsView,
                    w.LevelObjectsPrice,
                    mm.OnChangeLevelObjects,
                    w.SfxObject};
        case Kind::Speed:
            return {mm,           up.LevelSpeed,    caps.MaxLevelSpeed, &IBalanceLogic::GetCurrentPriceSpeed,
                    w.LevelSpeed, w.LevelSpeedView, w.LevelSpeedPrice,  mm.OnChangeLevelSpeed,
                    w.SfxOSpeed};
        case Kind::Fans: break;
    }
    return {mm,          up.LevelFans,    caps.MaxLevelFans, &IBalanceLogic::GetCurrentPriceFans,
            w.LevelFans, w.LevelFansView, w.LevelFansPrice,  mm.OnChangeLevelFans,
            w.SfxFans};
}

Row RowOf(MainWindow& w, Kind kind) { return RowOf(w, kind, *MainManager::Instance(), Storage::Instance()->SaveData); }

void SaveNow() {
    Storage* storage = Storage::Instance();
    storage->Save_Internal(storage->SaveData);
}

void Raise(Event<>& e) {
    if (e.HasListeners()) e.Invoke();
}

void RestartEffect(ParticleSystem& effect) {
    effect.Stop();
    effect.emission.enabled = false;
    effect.Play();
    effect.emission.enabled = true;
}

void Buy(MainWindow& w, Kind kind) {
    Row row = RowOf(w, kind);
    // A purchase that could not be kept is never made.
    if (row.level >= row.cap || !Storage::Instance()->MayWrite()) return;
    // No money test here: the button is clickable only while the money covers the price.
    MainManager::Instance()->ChangeMoney(-row.Price());
    row.level += 1;
    SaveNow();
    // The window's own listeners run first: labels, prices and all three buttons against the new money.
    Raise(row.changed);
    RestartEffect(*row.effect);
    // The button itself answers too: it pops and throws a few coins.
    if (Animator* feedback = row.button->gameObject().GetComponent<Animator>()) feedback->SetTrigger("pop");
    if (Storage::Instance()->SaveData.Settings.Vibro) w.app().haptics().LightImpact();
}

void FreeRaise(MainWindow& w, Kind kind) {
    Row row = RowOf(w, kind);
    if (row.level >= row.cap || !Storage::Instance()->MayWrite()) return;
    row.level += 1;
    SaveNow();
    Raise(row.changed);
}

void FreeLower(MainWindow& w, Kind kind) {
    Row row = RowOf(w, kind);
    if (row.level < 1 || !Storage::Instance()->MayWrite()) return;
    row.level -= 1;
    SaveNow();
    Raise(row.changed);
}

}  // namespace

void MainWindow::UpdatePrices() {
    for (Kind kind : kKinds) {
        Row row = RowOf(*this, kind);
        row.priceLabel->text = row.level < row.cap ? MyUtils::MoneyToString(row.Price()) : "MAX";
    }
    CheckEnoughPrices();
    // The tags in full here; on the frames that money changes they follow a change of state only.
    for (Kind kind : kKinds) {
        Row row = RowOf(*this, kind);
        if (PriceTag* tag = row.button->gameObject().GetComponent<PriceTag>()) {
            tag->SetMaxed(row.level >= row.cap);
            tag->SetAffordable(row.button->interactable);
        }
    }
}

// Every frame that money changes: the managers this window keeps, no lookup.
void MainWindow::CheckEnoughPrices() {
    MainManager& mm = Manager();
    SaveData& save = LiveSave();
    const double money = mm.GetCurrentMoney();
    for (Kind kind : kKinds) {
        Row row = RowOf(*this, kind, mm, save);
        // Money equal to the price is enough.
        const bool affordable = row.level < row.cap && !(row.Price() > money);
        const bool changed = row.button->interactable != affordable;
        row.button->interactable = affordable;
        SetButtonView(row.view.get(), affordable);
        if (!changed) continue;
        if (PriceTag* tag = row.button->gameObject().GetComponent<PriceTag>()) tag->SetAffordable(affordable);
    }
}

void MainWindow::SetButtonView(Image* buttonView, bool isActive) {
    buttonView->sprite = isActive ? SpriteButtonGreen : SpriteButtonGray;
}

void MainWindow::RefusePurchase(Button& button) {
    if (Animator* feedback = button.gameObject().GetComponent<Animator>()) feedback->SetTrigger("shake");
    for (Kind kind : kKinds) {
        Row row = RowOf(*this, kind);
        if (row.button.get() != &button) continue;
        if (PriceTag* tag = button.gameObject().GetComponent<PriceTag>(); tag && row.level < row.cap)
            tag->Refuse(row.Price() - MainManager::Instance()->GetCurrentMoney());
    }
}

void MainWindow::ClickLevelObjects() { Buy(*this, Kind::Objects); }
void MainWindow::ClickLevelSpeed() { Buy(*this, Kind::Speed); }
void MainWindow::ClickLevelFans() { Buy(*this, Kind::Fans); }
void MainWindow::ClickLevelObjectsI() { FreeRaise(*this, Kind::Objects); }
void MainWindow::ClickLevelSpeedI() { FreeRaise(*this, Kind::Speed); }
void MainWindow::ClickLevelFansI() { FreeRaise(*this, Kind::Fans); }
void MainWindow::ClickLevelObjectsD() { FreeLower(*this, Kind::Objects); }
void MainWindow::ClickLevelSpeedD() { FreeLower(*this, Kind::Speed); }
void MainWindow::ClickLevelFansD() { FreeLower(*this, Kind::Fans); }
