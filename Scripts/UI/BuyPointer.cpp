/*
 * Each frame picks the first interactable button in list order and puts the pointer beside it, as
 * long as no world in the save has an upgrade level above 0. With a purchase made, no storage or
 * no button to press, the pointer is hidden.
 */
#include "Scripts/UI/BuyPointer.h"

#include "Scripts/Managers/Storage.h"

namespace {
// A level above 0 anywhere is a purchase made (or a free raise, which a player never sees).
bool AnythingBought(const SaveData& save) {
    for (const WorldData& w : save.Worlds)
        if (w.Upgrades.LevelCountObjects > 0 || w.Upgrades.LevelSpeed > 0 || w.Upgrades.LevelFans > 0) return true;
    return false;
}
}  // namespace

void BuyPointer::Update() {
    Storage* storage = Storage::Instance(_storage);
    Button* target = nullptr;
    if (storage && !AnythingBought(storage->SaveData))
        for (const Ref<Button>& b : Buttons)
            if (b && b->interactable) {
                target = b.get();
                break;
            }
    // Touches the object only when its state has to change, since this runs every frame.
    if (Pointer->activeSelf() != (target != nullptr)) Pointer->SetActive(target != nullptr);
    if (!target) return;
    RectTransform* at = Pointer->GetComponent<RectTransform>();
    const RectTransform* over = target->gameObject().GetComponent<RectTransform>();
    if (at && over) at->SetAnchoredPosition(over->anchoredPosition() + Offset);
}
