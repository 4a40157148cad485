#include "Host/MemorySettingsStore.h"
#include "Scripts/UI/SaveStatusBanner.h"
#include "tests/GameFixture.h"

namespace {

class SaveStatusTest : public GameFixture {};

// The banner follows the store's health both ways, above every window, and never takes a tap.
TEST_F(SaveStatusTest, BannerShowsWhileTheStoreCannotSave) {
    StartGame();
    auto& store = static_cast<MemorySettingsStore&>(game->store());
    auto banner = [&] { return nlohmann::json::parse(Do("get SaveStatusBanner")); };
    EXPECT_FALSE(banner()["active"].get<bool>());
    EXPECT_EQ(State()["storage"], "ok");

    for (StoreHealth h : {StoreHealth::Unread, StoreHealth::ReadOnly, StoreHealth::InUse, StoreHealth::WriteFailing}) {
        store.SetHealth(h);
        Frames(1);
        EXPECT_TRUE(banner()["active"].get<bool>()) << StoreHealthName(h);
        EXPECT_EQ(nlohmann::json::parse(Do("get SaveStatusBanner/Text"))["text"], "Progress can't be saved right now");
        EXPECT_EQ(State()["storage"], StoreHealthName(h));
    }
    // A tap where the banner lies still reaches the street.
    const float before = mm().CurrentTapSpeed;
    Do("tap 540 630");
    EXPECT_GT(mm().CurrentTapSpeed, before);

    store.SetHealth(StoreHealth::Ok);
    Frames(1);
    EXPECT_FALSE(banner()["active"].get<bool>());
}

}  // namespace
