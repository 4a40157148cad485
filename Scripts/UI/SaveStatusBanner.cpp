/*
 * Polls the store's health each frame and switches the banner only on a change.
 */
#include "Scripts/UI/SaveStatusBanner.h"

#include "Engine/App.h"

void SaveStatusBanner::Update() {
    GameObject* banner = Banner.get();
    if (!banner) return;
    const bool show = app().store().Health() != StoreHealth::Ok;
    if (banner->activeSelf() != show) banner->SetActive(show);
}
