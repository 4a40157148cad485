// What the player sees answer a press, and where the interface puts hints, panels and offers on
// phones of three shapes: through the whole headless game and its driver.
#include <nlohmann/json.hpp>

#include "Engine/Animator.h"
#include "Engine/SplinePath.h"
#include "Engine/UI.h"
#include "Scripts/UI/BonusButtonView.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Scripts/UI/FlyRewardWindow.h"
#include "tests/GameFixture.h"

namespace {

class InterfaceFeedbackTest : public GameFixture {
protected:
    GameObject* Node(const char* path) {
        GameObject* o = app().scene().Find(path);
        EXPECT_TRUE(o) << path;
        return o;
    }
    Rect RectOf(GameObject* o) { return o->GetComponent<RectTransform>()->ComputeScreenRect(); }
    Rect RectOf(const char* path) { return RectOf(Node(path)); }
    void TapOn(const char* path) {
        Vec2 c = RectOf(path).center();
        Do("tap " + std::to_string(c.x) + " " + std::to_string(c.y));
    }
    nlohmann::json Get(const std::string& path) { return nlohmann::json::parse(Do("get " + path)); }
    Animator& AnimatorOf(const char* path) { return *Node(path)->GetComponent<Animator>(); }
    // The largest scale among the burst's coins: 0 while none shows.
    float BurstScale(const char* button) {
        float s = 0;
        GameObject* burst = Node(button)->Find("Burst");
        for (int i = 0; i < burst->childCount(); ++i) s = std::max(s, burst->child(i)->localScale().x);
        return s;
    }
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST_F(InterfaceFeedbackTest, APurchasePopsAndThrowsCoinsARefusalShakesAClaimFliesCoinsHome) {
    StartGame();
    Do("step");
    // Just enough for the objects upgrade: afterwards nothing is affordable.
    save().Worlds[0].Money = mm().BalanceLogic->GetCurrentPriceObject();
    mm().ChangeMoney(0);
    Do("step");
    ASSERT_TRUE(Node("LevelObjects")->GetComponent<Button>()->interactable);
    const int buzz = game->hapticImpacts();
    TapOn("LevelObjects");
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelCountObjects, 1);
    EXPECT_EQ(game->hapticImpacts(), buzz + 1);
    EXPECT_EQ(AnimatorOf("LevelObjects").CurrentState(), "pop");
    Do("step 0.1");
    EXPECT_GT(Node("LevelObjects")->localScale().x, 1.02f);
    EXPECT_GT(BurstScale("LevelObjects"), 0.9f);
    Do("run 1");
    EXPECT_EQ(AnimatorOf("LevelObjects").CurrentState(), "idle");
    EXPECT_EQ(BurstScale("LevelObjects"), 0);

    // Now nothing is affordable: a press is refused and the button shakes, nothing is bought.
    ASSERT_FALSE(Node("LevelFans")->GetComponent<Button>()->interactable);
    TapOn("LevelFans");
    EXPECT_EQ(AnimatorOf("LevelFans").CurrentState(), "shake");
    EXPECT_EQ(save().Worlds[0].Upgrades.LevelFans, 0);
    Do("step 0.1");
    EXPECT_NE(Node("LevelFans")->localPosition().x, 0);
    Do("run 1");
    EXPECT_EQ(Node("LevelFans")->localPosition().x, 0);

    // A claimed reward flies coins into the money counter.
    EXPECT_EQ(AnimatorOf("MoneyPanel").CurrentState(), "rest");
    FlyBonusController* fly = app().scene().FindObjectOfType<FlyBonusController>();
    fly->StartShowBonus();
    Do("click FlyButton\nrun 0.5\nclick FlyRewardWindow/CloseButton\nstep");
    EXPECT_EQ(AnimatorOf("MoneyPanel").CurrentState(), "fly");
    Do("step 0.3");
    EXPECT_GT(Node("MoneyPanel/CoinFlight/Coin0")->localScale().x, 0.5f);
    Do("run 2");
    EXPECT_EQ(AnimatorOf("MoneyPanel").CurrentState(), "rest");
}

// A muted player sees a refusal too: the price turns red and the button says what is missing, for a
// moment. A maxed button is no longer priced in coins.
TEST_F(InterfaceFeedbackTest, ARefusalSaysWhatIsMissingAndMaxHasNoCoin) {
    StartGame();
    Do("step");
    const double price = mm().BalanceLogic->GetCurrentPriceObject();
    save().Worlds[0].Money = price - 12400;
    mm().ChangeMoney(0);
    Do("step");
    Text* priceLabel = Node("LevelObjectsPrice")->GetComponent<Text>();
    const Color white = priceLabel->color;
    TapOn("LevelObjects");
    EXPECT_TRUE(Get("LevelObjects/Need")["active"]);
    EXPECT_EQ(Get("LevelObjects/NeedText")["text"], "Need 12.4K more");
    EXPECT_GT(priceLabel->color.r, priceLabel->color.g + 0.4f);  // red
    Do("run 1");
    EXPECT_TRUE(Get("LevelObjects/Need")["active"]);
    Do("run 1");
    EXPECT_FALSE(Get("LevelObjects/Need")["active"]);
    EXPECT_EQ(priceLabel->color.g, white.g);

    // At the cap: "MAX" on its badge, no coin, and a press says nothing is missing.
    save().Worlds[0].Upgrades.LevelCountObjects = mm().StaticData.WorldsStatic[0].UpgradesStatic.MaxLevelObjects - 1;
    Do("dev MainWindow AddMoney\nstep\nclick LevelObjects\nstep");
    EXPECT_EQ(Get("LevelObjectsPrice")["text"], "MAX");
    EXPECT_FALSE(Get("LevelObjects/PriceRow/Coin")["active"]);
    EXPECT_TRUE(Get("LevelObjects/PriceRow/MaxBadge")["active"]);
    TapOn("LevelObjects");
    EXPECT_EQ(AnimatorOf("LevelObjects").CurrentState(), "shake");
    EXPECT_FALSE(Get("LevelObjects/Need")["active"]);
    // The others keep their coins.
    EXPECT_TRUE(Get("LevelSpeed/PriceRow/Coin")["active"]);
    EXPECT_FALSE(Get("LevelSpeed/PriceRow/MaxBadge")["active"]);
}

// Nothing is told by colour alone: each buy button's state has a shape or a word of its own beside
// the green or gray picture, a locked world its padlock and "Locked", the current world a check mark.
TEST_F(InterfaceFeedbackTest, EveryStateOfAButtonOrAWorldCarriesAMarkBesideItsColour) {
    StartGame();
    Do("step");
    const int cap = mm().StaticData.WorldsStatic[0].UpgradesStatic.MaxLevelObjects;
    struct Case {
        const char* state;
        int level;
        double moneyOverPrice;  // money less the price at that level
        const char* sprite;
        bool affordableMark, tooDearMark, maxBadge;
    } cases[] = {
        {"affordable at exactly the price", 0, 0, "ButtonGreen", true, false, false},
        {"one short of the price", 0, -1, "ButtonGray", false, true, false},
        {"maxed", cap, 1e12, "ButtonGray", false, false, true},
        {"affordable again, below the cap", cap - 1, 1e12, "ButtonGreen", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        save().Worlds[0].Upgrades.LevelCountObjects = c.level;
        Do("dev MainWindow ChangeType\ndev MainWindow ChangeType\nstep");  // the labels and prices again
        const double price = c.level < cap ? mm().BalanceLogic->GetCurrentPriceObject() : 0;
        save().Worlds[0].Money = price + c.moneyOverPrice;
        mm().ChangeMoney(0);
        Do("step");
        EXPECT_EQ(Get("LevelObjects")["sprite"], c.sprite);
        EXPECT_EQ(Get("LevelObjects/MarkAffordable")["active"], c.affordableMark);
        EXPECT_EQ(Get("LevelObjects/MarkTooDear")["active"], c.tooDearMark);
        EXPECT_EQ(Get("LevelObjects/PriceRow/MaxBadge")["active"], c.maxBadge);
        EXPECT_EQ(Get("LevelObjectsPrice")["text"] == "MAX", c.maxBadge);
    }

    // At level 1 the second and third worlds are locked; the first is open, has no padlock and is
    // marked as the one played.
    Do("click ChangeWorldButton\nrun 0.5");
    EXPECT_FALSE(Get("LocationButton0/LockPicture")["active"]);
    EXPECT_TRUE(Get("LocationButton0/CurrentMark")["active"]);
    EXPECT_FALSE(Get("LocationButton1/CurrentMark")["active"]);
    for (const char* entry : {"LocationButton1", "LocationButton2"}) {
        EXPECT_TRUE(Get(std::string(entry) + "/LockPicture")["active"]) << entry;
        EXPECT_EQ(Get(std::string(entry) + "/NameText")["text"], "Locked") << entry;
    }
}

// A new player is shown the first upgrade the money covers, until the first purchase.
TEST_F(InterfaceFeedbackTest, TheFirstAffordableUpgradeIsPointedAtUntilTheFirstPurchase) {
    StartGame();
    Do("step");
    auto pointedX = [&] { return Node("BuyPointer")->GetComponent<RectTransform>()->anchoredPosition().x; };
    auto x = [&](const char* path) { return Node(path)->GetComponent<RectTransform>()->anchoredPosition().x; };
    // 500 to start with: the objects' 600 is too dear, speed is the first covered.
    ASSERT_FALSE(Node("LevelObjects")->GetComponent<Button>()->interactable);
    EXPECT_TRUE(Get("BuyPointer")["active"]);
    EXPECT_EQ(pointedX(), x("LevelSpeed"));
    save().Worlds[0].Money = 100;
    mm().ChangeMoney(0);
    Do("step\nstep");
    EXPECT_FALSE(Get("BuyPointer")["active"]);  // nothing to point at
    Do("dev MainWindow AddMoney\nstep\nstep");
    EXPECT_EQ(pointedX(), x("LevelObjects"));
    Do("click LevelFans\nstep");
    EXPECT_FALSE(Get("BuyPointer")["active"]);
}

TEST_F(InterfaceFeedbackTest, ATapOnThePlayAreaClosesTheOptionsAPressInsideDoesNot) {
    StartGame();
    Do("step\nclick OptionsButton\nstep");
    ASSERT_TRUE(Node("OptionsGo")->activeSelf());
    TapOn("OptionsGo");  // the panel's own background
    EXPECT_TRUE(Node("OptionsGo")->activeSelf());
    Do("tap 540 900");
    EXPECT_FALSE(Node("OptionsGo")->activeSelf());
}

// Whatever is open, the money, the level and the buttons beside them stay clear, on 9:16, 9:19.5
// and 3:4 screens; the offer and the level-up button have places of their own; the flying gift's
// whole path stays below the top bar.
// A wide window lays the interface out around the street: a column at the left, the upgrades at the
// right, nothing on the street's middle, text no smaller than in a portrait window of the same height;
// turned upright again it is the portrait layout once more.
TEST_F(InterfaceFeedbackTest, AWideScreenHasALayoutOfItsOwn) {
    StartGame();
    const Rect tallTray = (Do("step"), RectOf("BottomTray"));
    for (auto [w, h] :
         {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{1024, 768}, std::pair{844 * 2, 390 * 2}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        app().screen().width = w;
        app().screen().height = h;
        Do("step\nstep");
        Node("LevelUp")->SetActive(false);
        const char* all[] = {"ChangeWorldButton", "MoneyPanel", "LevelInfo", "OptionsButton",
                             "LevelObjects",      "LevelSpeed", "LevelFans", "BuyPointer"};
        for (const char* a : all) {
            const Rect r = RectOf(a);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.xMax() <= w && r.yMax() <= h) << a << " leaves the screen";
            EXPECT_GT(r.y, 0.06f * h) << a << " is under the banner";
            for (const char* b : all)
                if (a != b) EXPECT_FALSE(Overlap(r, RectOf(b))) << a << " covers " << b;
        }
        // The street's middle stays clear, and the money reads at a size for the screen.
        const Rect middle{w * 0.4f, h * 0.3f, w * 0.2f, h * 0.4f};
        for (const char* a : all)
            if (std::string(a) != "BuyPointer") EXPECT_FALSE(Overlap(RectOf(a), middle)) << a << " is on the street";
        EXPECT_GT(Node("MoneyText")->GetComponent<RectTransform>()->pixelScale(), h / 1500.f - 0.01f);
    }
    app().screen().width = 1080;
    app().screen().height = 1920;
    Do("step\nstep");
    const Rect tray = RectOf("BottomTray");
    EXPECT_EQ(tray.x, tallTray.x);
    EXPECT_EQ(tray.width, tallTray.width);
}

TEST_F(InterfaceFeedbackTest, NothingCoversTheTopBarOnThreeScreenShapes) {
    struct Shape {
        int w, h;
    } shapes[] = {{1080, 1920}, {1080, 2340}, {1440, 1920}};
    for (Shape shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.w) + "x" + std::to_string(shape.h));
        TearDown();
        StartGame();
        app().screen().width = shape.w;
        app().screen().height = shape.h;
        Do("ad ready\nstep");
        // Everything at once: both hints, the level-up button, the offer, the options.
        Node("Tutor2")->SetActive(true);
        Node("Tutor3")->SetActive(true);
        Node("LevelUp")->SetActive(true);
        app().scene().FindObjectOfType<BonusButtonView>()->ShowBonus();
        Do("click OptionsButton\nstep");
        const char* bar[] = {"MoneyPanel", "LevelInfo", "LevelUp", "ChangeWorldButton", "OptionsButton"};
        const char* others[] = {"Tutor2", "Tutor3", "OptionsGo", "BonusButton", "ActiveBonusesView"};
        for (const char* o : others)
            for (const char* b : bar) EXPECT_FALSE(Overlap(RectOf(o), RectOf(b))) << o << " covers " << b;
        EXPECT_FALSE(Overlap(RectOf("BonusButton"), RectOf("LevelUp")));
        EXPECT_FALSE(Overlap(RectOf("BonusButton"), RectOf("Tutor2")));

        // The gift along many random paths, point by point (the curve swings past its points).
        FlyBonusController* fly = app().scene().FindObjectOfType<FlyBonusController>();
        GameObject* gift = &fly->FlyButton->gameObject();
        gift->SetActive(true);
        RectTransform* rt = gift->GetComponent<RectTransform>();
        float lowestBar = RectOf("LevelInfo").y;
        lowestBar = std::min(lowestBar, RectOf("LevelUp").y);
        float highest = 0;
        for (int path = 0; path < 40; ++path) {
            fly->GenerateNewSpline();
            SplinePath& spline = *fly->Spline;
            const float length = spline.PathLength();
            for (int i = 0; i <= 60; ++i) {
                Vec3 p = spline.LocalPositionAt(length * i / 60);
                rt->SetAnchors({p.x, p.y}, {p.x, p.y});
                // As it pulses, up to a tenth larger.
                Rect r = RectOf(gift);
                highest = std::max(highest, r.yMax() + r.height * 0.05f);
            }
        }
        EXPECT_LT(highest, lowestBar);
        gift->SetActive(false);
    }
}

}  // namespace
