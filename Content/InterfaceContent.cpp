#include "Content/InterfaceContent.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Content/ClipBuilder.h"
#include "Content/LeadingIcon.h"
#include "Content/RisingText.h"
#include "Content/WideLayout.h"
#include "Content/Worlds.h"
#include "Engine/Animator.h"
#include "Engine/App.h"
#include "Engine/ParticleSystem.h"
#include "Engine/SplinePath.h"
#include "Engine/UI.h"
#include "Engine/Version.h"
#include "Scripts/Gameplay/DespawnPoolByTime.h"
#include "Scripts/Managers/Storage.h"
#include "Scripts/UI/ActiveBonusesView.h"
#include "Scripts/UI/AdsWindowButton.h"
#include "Scripts/UI/BonusButtonView.h"
#include "Scripts/UI/DisplayOptions.h"
#include "Scripts/UI/BuyPointer.h"
#include "Scripts/UI/FlyBonusController.h"
#include "Scripts/UI/FlyRewardWindow.h"
#include "Scripts/UI/LanguageButton.h"
#include "Scripts/UI/LevelUpWindow.h"
#include "Scripts/UI/LocationButton.h"
#include "Scripts/UI/MainWindow.h"
#include "Scripts/UI/InUseNotice.h"
#include "Scripts/UI/MilestoneBanner.h"
#include "Scripts/UI/MilestonesWindow.h"
#include "Scripts/UI/PriceTag.h"
#include "Scripts/UI/StatisticsWindow.h"
#include "Scripts/UI/TourWindow.h"
#include "Scripts/UI/SaveStatusBanner.h"
#include "Scripts/UI/UnreadSaveNotice.h"
#include "Scripts/UI/TransferWindow.h"
#include "Scripts/UI/WelcomeBackWindow.h"
#include "Scripts/UI/WorldSelectionWindow.h"

namespace {

using ClipBuilder::AtEnd;
using ClipBuilder::OnTrigger;
using ClipBuilder::WhileBool;

// ---- palette ----
const Color kWhite{1, 1, 1, 1};
const Color kInk = Color::Hex(0x2B2F45);
const Color kInkSoft = Color::Hex(0x5D6382);
const Color kGold = Color::Hex(0xFFC933);
const Color kRewardGold = Color::Hex(0xF29A0C);
const Color kShadow{0, 0, 0, 0.45f};
const Color kHudGlass{0.07f, 0.09f, 0.2f, 0.62f};
const Color kOfferCard = Color::Hex(0x2C2466);

// Anchors are fractions of the parent's rectangle, with x from 0 at the left to 1 at the right and
// y from 0 at the bottom to 1 at the top. So an offset from a top anchor needs a negative y to go
// down into the parent.
constexpr Vec2 kCenter{0.5f, 0.5f};
constexpr Vec2 kTop{0.5f, 1};
constexpr Vec2 kBottom{0.5f, 0};
constexpr Vec2 kLeft{0, 0.5f};
constexpr Vec2 kRight{1, 0.5f};
constexpr Vec2 kTopLeft{0, 1};
constexpr Vec2 kTopRight{1, 1};

// Room at the bottom of the screen for the banner.
constexpr float kBannerHeight = 150;
// The top bar (worlds, money, options, level) reaches this far down from the top of the screen.
constexpr float kTopBarDepth = 330;
// Where the flying gift's rectangle ends below the top of the screen.
constexpr float kFlyTopInset = kTopBarDepth + 150;

// ---- animation clips ----

AnimKey Key(float t, float uniformScale) { return AnimKey{t, Vec3{uniformScale, uniformScale, 1}}; }

// The path starts at the node that holds the Animator: an empty one means that node itself, and
// "Burst/Coin0" means a child of its child.
AnimTrack Scale(std::string path, std::vector<AnimKey> keys) {
    return ClipBuilder::Track(std::move(path), AnimTrack::Property::Scale, std::move(keys));
}

// The clips here use a zero key for the node's resting place. The buy buttons, placed at x -340, 0
// and 340, share the same zero key.
AnimTrack Move(std::string path, std::vector<AnimKey> keys) {
    return ClipBuilder::Track(std::move(path), AnimTrack::Property::Position, std::move(keys));
}

// A length of 0 serves for still poses, such as a closed window or an idle button, that hold one
// key per track.
AnimClip Clip(std::string name, float length, bool loop, std::vector<AnimTrack> tracks,
              std::vector<AnimEvent> events = {}) {
    AnimClip c;
    c.name = std::move(name);
    c.length = length;
    c.loop = loop;
    c.tracks = std::move(tracks);
    c.events = std::move(events);
    return c;
}

AnimState State(std::string name, AnimClip clip, std::vector<AnimTransition> transitions = {}) {
    AnimState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.transitions = std::move(transitions);
    return s;
}

// A pop-up window: the card pops in on "show" and shrinks away on "hide", whose end switches the
// window off. While it hides, a shield over the card takes the pointers, so a second tap on a claim
// button cannot claim twice.
void AddWindowAnimator(GameObject* window) {
    auto* a = window->AddComponent<Animator>();
    AnimTrack shieldOff = Scale("HideShield", {Key(0, 0)});
    a->states = {
        State("closed", Clip("closed", 0, false, {Scale("Panel", {Key(0, 0.6f)}), shieldOff}),
              {OnTrigger("show", "show")}),
        State("show",
              Clip("show", 0.3f, false, {Scale("Panel", {Key(0, 0.6f), Key(0.18f, 1.06f), Key(0.3f, 1)}), shieldOff}),
              {OnTrigger("hide", "hide"), AtEnd("open")}),
        State("open", Clip("open", 0, false, {Scale("Panel", {Key(0, 1)}), shieldOff}), {OnTrigger("hide", "hide")}),
        State("hide",
              Clip("hide", 0.18f, false,
                   {Scale("Panel", {Key(0, 1), Key(0.18f, 0.6f)}), Scale("HideShield", {Key(0, 1)})},
                   {AnimEvent{0.18f, "EndHideWindow"}}),
              {OnTrigger("show", "show"), OnTrigger("hide", "hide")}),
    };
}

// A gentle endless pulse of a node's own scale.
void AddPulse(GameObject* node, float period, float amount) {
    // The first and last keys are equal, so the loop has no jump. A period of 0.9 with an amount
    // of 0.18 goes from 1 to 1.18 at 0.45 s and back to 1 at 0.9 s.
    auto* a = node->AddComponent<Animator>();
    a->states = {State("pulse", Clip("pulse", period, true,
                                     {Scale("", {Key(0, 1), Key(period * 0.5f, 1 + amount), Key(period, 1)})}))};
}

// An endless bob of a node's own position, in canvas units.
void AddBob(GameObject* node, float period, Vec3 offset) {
    auto* a = node->AddComponent<Animator>();
    a->states = {
        State("bob", Clip("bob", period, true,
                          {Move("", {AnimKey{0, Vec3{}}, AnimKey{period * 0.5f, offset}, AnimKey{period, Vec3{}}})}))};
}

// ---- building blocks ----

class Builder {
public:
    // The app comes from the scene, so nodes and the pictures on them belong to the same game.
    explicit Builder(Scene& s) : scene_(s), app_(s.app()) {}

    // The text of `key` in the app's language.
    const std::string& T(const char* key) const { return app_.strings().Get(key); }

    SpriteRef Sprite(const char* name) const {
        SpriteRef s = app_.FindSprite(name);
        if (!s)
            throw std::logic_error(std::string("the interface needs the sprite ") + name + ", which is not registered");
        return s;
    }

    // A rectangle of fixed size. The pivot decides which point of it is placed: with the default
    // it is the centre, while a pivot of {0.5, 0} lets the bottom tray grow upward from its
    // position.
    GameObject* Node(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, Vec2 pivot = kCenter) {
        GameObject* o = scene_.CreateObject(name, parent);
        o->AddComponent<RectTransform>()->Place(anchor, pos, size, pivot);
        return o;
    }

    // A rectangle that follows its parent's size, kept off the four edges by the given distances;
    // with none given it covers the parent fully.
    GameObject* Fill(const char* name, GameObject* parent, float left = 0, float bottom = 0, float right = 0,
                     float top = 0) {
        GameObject* o = scene_.CreateObject(name, parent);
        o->AddComponent<RectTransform>()->Stretch(left, bottom, right, top);
        return o;
    }

    // A picture; decorative ones let the pointer through to the play area.
    Image* Picture(GameObject* o, const char* sprite, Color color = kWhite, bool raycast = false) {
        auto* img = o->AddComponent<Image>();
        if (sprite) img->sprite = Sprite(sprite);
        img->color = color;
        img->SetRaycastTarget(raycast);
        if (sprite && img->sprite->border[0] > 0) img->type = ImageType::Sliced;
        return img;
    }

    Image* Icon(const char* name, GameObject* parent, const char* sprite, Vec2 anchor, Vec2 pos, float size) {
        Image* img = Picture(Node(name, parent, anchor, pos, {size, size}), sprite);
        // The node is square, so a picture of another shape is fitted into it and not stretched.
        img->preserveAspect = true;
        return img;
    }

    Text* Label(const char* name, GameObject* parent, std::string text, float fontSize, Vec2 anchor, Vec2 pos,
                Vec2 size, Color color = kWhite, bool bold = true, TextAnchor align = TextAnchor::MiddleCenter) {
        auto* t = Node(name, parent, anchor, pos, size)->AddComponent<Text>();
        t->text = std::move(text);
        t->fontSize = fontSize;
        t->color = color;
        t->bold = bold;
        t->alignment = align;
        // The test wants red and green both above 0.8. White passes; kGold has a green of 0xC9,
        // about 0.79, and gets no shadow here.
        if (color.r > 0.8f && color.g > 0.8f) t->shadowColor = kShadow;  // light text gets a drop shadow
        return t;
    }

    Button* MakeButton(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, const char* sprite) {
        GameObject* o = Node(name, parent, anchor, pos, size);
        // The button's picture must take the pointer, unlike the decorative ones, or presses would
        // fall through to what lies behind.
        Picture(o, sprite, kWhite, true);
        return o->AddComponent<Button>();
    }

    // A button with a centred caption.
    Button* CaptionButton(const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, const char* sprite,
                          std::string caption, float fontSize) {
        Button* b = MakeButton(name, parent, anchor, pos, size, sprite);
        // The caption's box is 30 narrower and 20 lower than the button, so a button of 380 by 130
        // leaves 350 by 110 for the text.
        Label("Caption", &b->gameObject(), std::move(caption), fontSize, kCenter, {0, 6}, {size.x - 30, size.y - 20});
        return b;
    }

    // A pop-up window: a dimmed screen that takes every pointer, the card, and the shield of its hide.
    // A window with a close button in the corner keeps its header clear of it.
    GameObject* Window(const char* name, GameObject* canvas, Vec2 cardSize, const std::string& title, GameObject*& card,
                       float headerWidth = 660) {
        GameObject* w = Fill(name, canvas);
        Picture(Fill("Dim", w), nullptr, Color{0.02f, 0.03f, 0.1f, 0.66f}, true);
        card = Node("Panel", w, kCenter, {0, 0}, cardSize);
        Picture(card, "Panel", kWhite, true);
        GameObject* ribbon = Node("Header", card, kTop, {0, 0}, {headerWidth, 140});
        Picture(ribbon, "ButtonPurple");
        Label("Title", ribbon, title, 62, kCenter, {0, 6}, {headerWidth - 40, 110});
        GameObject* shield = Fill("HideShield", w);
        Picture(shield, nullptr, Color{0, 0, 0, 0}, true);
        shield->SetLocalScale({0, 0, 1});
        AddWindowAnimator(w);
        w->SetActive(false);
        return w;
    }

    // The ad-claim button of a reward window: its picture and pulse follow whether a video is ready.
    Button* AdClaimButton(GameObject* parent, Vec2 pos, AdsWindowButton*& view) {
        Button* b = MakeButton("ClaimAdsButton", parent, kCenter, pos, {440, 150}, "AdInactive");
        b->colors.disabledColor = kWhite;  // the gray picture shows it
        Label("Caption", &b->gameObject(), T("window.claimAds"), 50, kCenter, {60, 6}, {312, 110});
        view = b->gameObject().AddComponent<AdsWindowButton>();
        // Under the button, so the gray picture does not look like a fault.
        Text* why = Label("NoVideoCaption", parent, T("window.noVideo"), 32, kCenter, {pos.x, pos.y - 100}, {440, 44},
                          kInkSoft, false);
        why->gameObject().SetActive(false);
        view->NoVideoCaption = &why->gameObject();
        view->ActiveAdsButton = Sprite("AdActive");
        view->InactiveAdsButton = Sprite("AdInactive");
        auto* a = b->gameObject().AddComponent<Animator>();
        a->states = {
            State("inactive", Clip("inactive", 0, false, {Scale("", {Key(0, 1)})}),
                  {WhileBool("active", "active", true)}),
            State("active", Clip("active", 1.1f, true, {Scale("", {Key(0, 1), Key(0.55f, 1.06f), Key(1.1f, 1)})}),
                  {WhileBool("inactive", "active", false)})};
        return b;
    }

    ParticleSystem* Effect(const char* name, GameObject* parent, Vec3 position, Color from, Color to, int burst) {
        GameObject* o = scene_.CreateObject(name, parent);
        o->SetLocalPosition(position);
        auto* p = o->AddComponent<ParticleSystem>();
        p->burst = app_.screen().reducedMotion ? 0 : burst;
        p->rate = 0;
        p->duration = 0.3f;
        p->lifetime = 0.9f;
        p->speed = 2.6f;
        p->size = 0.14f;
        p->gravity = -3;
        p->startColor = from;
        p->endColor = to;
        p->maxParticles = 64;
        return p;
    }

    Scene& scene() { return scene_; }
    App& app() { return app_; }

private:
    // Held by reference, so a Builder must not outlive its scene; BuildInterface keeps one as a
    // local.
    Scene& scene_;
    App& app_;
};

// A buy button's answers: "pop" (bought) swells it and throws coins out of it, "shake" (refused)
// shakes it from side to side. With reduced motion it only swells, and a refusal stays still (the
// sound and the gray picture tell it).
void AddPurchaseFeedback(Builder& b, GameObject* button) {
    const bool still = b.app().screen().reducedMotion;
    constexpr int kCoins = 6;
    const Vec3 out[kCoins] = {{-210, 110, 0}, {-130, 230, 0}, {-40, 290, 0},
                              {50, 280, 0},   {140, 220, 0},  {220, 100, 0}};
    GameObject* burst = b.Fill("Burst", button);
    std::vector<AnimTrack> hidden{Scale("", {Key(0, 1)}), Move("", {AnimKey{0, Vec3{}}})};
    std::vector<AnimTrack> pop{Scale("", {Key(0, 1), Key(0.1f, 1.12f), Key(0.26f, 1)}), Move("", {AnimKey{0, Vec3{}}})};
    std::vector<AnimTrack> shake{
        Scale("", {Key(0, 1)}),
        still ? Move("", {AnimKey{0, Vec3{}}})
              : Move("", {AnimKey{0, Vec3{}}, AnimKey{0.06f, {-22, 0, 0}}, AnimKey{0.14f, {20, 0, 0}},
                          AnimKey{0.22f, {-14, 0, 0}}, AnimKey{0.3f, {8, 0, 0}}, AnimKey{0.36f, Vec3{}}})};
    for (int i = 0; i < kCoins; ++i) {
        const std::string name = "Coin" + std::to_string(i);
        b.Icon(name.c_str(), burst, "IconCoin", kCenter, {0, 40}, 64);
        const std::string path = "Burst/" + name;
        const Vec3 fall{out[i].x * 1.25f, out[i].y - 140, 0};
        hidden.push_back(Scale(path, {Key(0, 0)}));
        shake.push_back(Scale(path, {Key(0, 0)}));
        if (still) {
            pop.push_back(Scale(path, {Key(0, 0)}));
            continue;
        }
        pop.push_back(Scale(path, {Key(0, 0.5f), Key(0.06f, 1), Key(0.42f, 1), Key(0.56f, 0)}));
        pop.push_back(Move(path, {AnimKey{0, Vec3{}}, AnimKey{0.3f, out[i]}, AnimKey{0.56f, fall}}));
    }
    auto* a = button->AddComponent<Animator>();
    a->states = {State("idle", Clip("idle", 0, false, hidden), {OnTrigger("pop", "pop"), OnTrigger("shake", "shake")}),
                 State("pop", Clip("pop", 0.56f, false, pop),
                       {OnTrigger("pop", "pop"), OnTrigger("shake", "shake"), AtEnd("idle")}),
                 State("shake", Clip("shake", 0.36f, false, shake),
                       {OnTrigger("pop", "pop"), OnTrigger("shake", "shake"), AtEnd("idle")})};
}

// Coins that fly from the middle of the screen into the money counter, which swells as they land:
// the trigger "fly" on the counter's animator, after a claimed reward. With reduced motion the
// counter only swells.
Animator* AddCoinFlight(Builder& b, GameObject* moneyPanel) {
    const bool still = b.app().screen().reducedMotion;
    constexpr int kCoins = 8;
    GameObject* flight = b.Node("CoinFlight", moneyPanel, kLeft, {72, 0}, {112, 112});
    std::vector<AnimTrack> rest{Scale("", {Key(0, 1)})};
    std::vector<AnimTrack> fly;
    const float stagger = 0.06f, travel = 0.5f, land = stagger * (kCoins - 1) + travel;
    fly.push_back(Scale("", {Key(0, 1), Key(travel, 1), Key(travel + 0.08f, 1.12f), Key(land + 0.1f, 1)}));
    for (int i = 0; i < kCoins; ++i) {
        const std::string name = "Coin" + std::to_string(i);
        b.Icon(name.c_str(), flight, "IconCoin", kCenter, {0, 0}, 84);
        const std::string path = "CoinFlight/" + name;
        const float t0 = stagger * i, t1 = t0 + travel;
        // From around the middle of a pop-up card, spread a little, along a slight curve.
        const Vec3 from{(i % 4 - 1.5f) * 90 + 208, -760.f - (i / 4) * 80, 0};
        const Vec3 mid{from.x * 0.4f + 60, -330.f, 0};
        rest.push_back(Scale(path, {Key(0, 0)}));
        if (still) {
            fly.push_back(Scale(path, {Key(0, 0)}));
            continue;
        }
        fly.push_back(Scale(path, {Key(0, 0), Key(t0, 0), Key(t0 + 0.01f, 1), Key(t1 - 0.05f, 0.9f), Key(t1, 0)}));
        fly.push_back(
            Move(path, {AnimKey{0, from}, AnimKey{t0, from}, AnimKey{t0 + travel * 0.5f, mid}, AnimKey{t1, Vec3{}}}));
    }
    auto* a = moneyPanel->AddComponent<Animator>();
    a->states = {State("rest", Clip("rest", 0, false, rest), {OnTrigger("fly", "fly")}),
                 State("fly", Clip("fly", land + 0.1f, false, fly), {OnTrigger("fly", "fly"), AtEnd("rest")})};
    return a;
}

// Carries the parts of one buy button from UpgradeButton to the matching fields of MainWindow.
struct UpgradeControls {
    Button* button;
    Image* view;
    Text* level;
    Text* price;
};

// One of the three big buy buttons: title, icon, level and price with a coin.
UpgradeControls UpgradeButton(Builder& b, GameObject* tray, const char* name, const char* levelName,
                              const char* priceName, const char* title, const char* icon, float x) {
    Button* button = b.MakeButton(name, tray, kCenter, {x, 6}, {326, 380}, "ButtonGray");
    button->colors.disabledColor = kWhite;  // the gray picture shows it
    GameObject* o = &button->gameObject();
    b.Label("Title", o, b.T(title), 40, kTop, {0, -44}, {300, 56});
    b.Icon("Icon", o, icon, kCenter, {0, 40}, 150);
    // Beside the icon, whether the money covers the price, in a shape as well as the button's colour.
    GameObject* affordable = &b.Icon("MarkAffordable", o, "MarkAffordable", kCenter, {118, 52}, 70)->gameObject();
    GameObject* tooDear = &b.Icon("MarkTooDear", o, "MarkTooDear", kCenter, {118, 52}, 70)->gameObject();
    affordable->SetActive(false);
    GameObject* pill = b.Node("LevelPill", o, kCenter, {0, -62}, {150, 50});
    b.Picture(pill, "Bar", Color{0, 0, 0, 0.28f});
    Text* level =
        b.Label(levelName, pill, b.app().strings().Format("level.short", {"1"}), 34, kCenter, {0, 1}, {150, 48});
    GameObject* priceRow = b.Node("PriceRow", o, kBottom, {0, 66}, {280, 70});
    Image* coin = b.Icon("Coin", priceRow, "IconCoin", kLeft, {34, 0}, 58);
    GameObject* maxBadge = b.Node("MaxBadge", priceRow, kCenter, {0, 0}, {190, 62});
    b.Picture(maxBadge, "Bar", kRewardGold);
    maxBadge->SetActive(false);
    Text* price = b.Label(priceName, priceRow, "0", 50, kCenter, {30, 2}, {210, 66});
    // Over the top of the button, where the eye is after a press.
    GameObject* need = b.Node("Need", o, kTop, {0, 34}, {380, 64});
    b.Picture(need, "PanelSmall", Color::Hex(0xB3262E));
    Text* needText = b.Label("NeedText", need, "", 32, kCenter, {0, 2}, {360, 54});
    need->SetActive(false);
    auto* tag = o->AddComponent<PriceTag>();
    tag->Price = price;
    tag->Coin = &coin->gameObject();
    tag->Need = need;
    tag->NeedText = needText;
    tag->MaxBadge = maxBadge;
    tag->Affordable = affordable;
    tag->TooDear = tooDear;
    AddPurchaseFeedback(b, o);
    return {button, dynamic_cast<Image*>(button->graphic()), level, price};
}

// A reward window: on its card rays behind a big icon, a line of text, a line that the window
// fills, the amount, a small note and the two claims.
struct RewardWindowParts {
    // The two lines whose text depends on the kind of window. They are created empty, so a caller
    // that does not ask for them shows nothing there.
    Text* info;
    Text* note;
};

template <class Window>
Window* AddRewardWindow(Builder& b, GameObject* canvas, const char* name, const std::string& title, const char* icon,
                        const std::string& subtitle, RewardWindowParts* parts = nullptr) {
    GameObject* card = nullptr;
    // No close button in the corner: the title may take the card's width.
    GameObject* windowObject = b.Window(name, canvas, {880, 1120}, title, card, 820);
    auto* window = windowObject->AddComponent<Window>();
    auto* rays = b.Icon("Rays", card, "Rays", kCenter, {0, 280}, 500);
    if (!b.app().screen().reducedMotion) AddPulse(&rays->gameObject(), 2.4f, 0.08f);
    b.Icon("Icon", card, icon, kCenter, {0, 280}, 240);
    b.Label("Subtitle", card, subtitle, 40, kCenter, {0, 112}, {830, 60}, kInkSoft, false);
    Text* info = b.Label("Info", card, "", 42, kCenter, {0, 55}, {800, 56}, kInk);
    Text* amount = b.Label("RewardAmount", card, "0", 112, kCenter, {0, -45}, {800, 130}, kRewardGold);
    amount->shadowColor = Color{0.55f, 0.3f, 0, 0.35f};
    window->RewardAmount = amount;
    auto* coin = b.Icon("AmountCoin", card, "IconCoin", kCenter, {0, -45}, 100);
    auto* beside = card->AddComponent<LeadingIcon>();
    beside->Label = amount;
    beside->Icon = coin->gameObject().GetComponent<RectTransform>();
    Text* note = b.Label("Note", card, "", 32, kCenter, {0, -132}, {800, 44}, kInkSoft, false);
    AdsWindowButton* adsView = nullptr;
    window->ClaimAdsButton = b.AdClaimButton(card, {0, -245}, adsView);
    window->AdsWindowButton = adsView;
    window->CloseButton =
        b.CaptionButton("CloseButton", card, kCenter, {0, -440}, {380, 130}, "ButtonGreen", b.T("window.claim"), 54);
    if (parts) *parts = {info, note};
    return window;
}

// A tap on the play area leaves a ring that grows and goes back to its pool.
void TapMarkTemplate(Builder& b, GameObject* poolNode, ObjectPool* pool) {
    GameObject* mark = b.Node("TapMark", poolNode, {0, 0}, {0, 0}, {150, 150});
    b.Picture(mark, "TapMark");
    auto* a = mark->AddComponent<Animator>();
    // Starts at 0.35 of its size, is whole at 0.12 s and grows on to 1.35 at 0.4 s.
    a->states = {State("tap", Clip("tap", 0.4f, false, {Scale("", {Key(0, 0.35f), Key(0.12f, 1), Key(0.4f, 1.35f)})}))};
    auto* despawn = mark->AddComponent<DespawnPoolByTime>();
    // Equal to the clip's length, so the mark goes back when the ring is fully grown. A shorter
    // time would cut the ring off, a longer one would leave it standing.
    despawn->time = 0.4f;
    despawn->Pool = pool;
    // The node is a pattern for the pool and must not show up itself.
    mark->SetActive(false);
    pool->prewarm.push_back(ObjectPool::Prewarm{Ref<GameObject>(mark), 12});
}

// "$ 50" rising above the performer after each caught coin, each a little aside from the last.
void MoneyTextTemplate(Builder& b, GameObject* poolNode, ObjectPool* pool) {
    Text* t = b.Label("FloatingMoney", poolNode, "$ 0", 56, {0.5f, 0.56f}, {0, 0}, {420, 80}, kGold);
    t->shadowColor = Color{0.25f, 0.13f, 0, 0.7f};
    GameObject* o = &t->gameObject();
    auto* rising = o->AddComponent<RisingText>();
    auto* despawn = o->AddComponent<DespawnPoolByTime>();
    despawn->time = rising->lifetime;
    despawn->Pool = pool;
    o->SetActive(false);
    pool->prewarm.push_back(ObjectPool::Prewarm{Ref<GameObject>(o), 24});
}

// A hint: a bubble that bobs to draw the eye; it never takes a pointer.
GameObject* Hint(Builder& b, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                 const std::string& text, Vec3 bob) {
    GameObject* h = b.Node(name, parent, anchor, pos, size);
    GameObject* bubble = b.Fill("Bubble", h);
    b.Picture(bubble, "PanelSmall", kWhite);
    b.Label("Text", bubble, text, 38, kCenter, {0, 4}, {size.x - 40, size.y - 20}, kInk);
    AddBob(bubble, 1.2f, bob);
    h->SetActive(false);
    return h;
}

// Tap marks and money texts lie under the controls, over the play area.
ObjectPool* BuildPools(Builder& b, MainWindow* mw, GameObject* hud) {
    GameObject* tapNode = b.Fill("TapPool", hud);
    auto* tapPool = tapNode->AddComponent<ObjectPool>();
    TapMarkTemplate(b, tapNode, tapPool);
    mw->TapPool = tapPool;

    GameObject* moneyNode = b.Fill("MoneyTextPool", hud);
    auto* moneyPool = moneyNode->AddComponent<ObjectPool>();
    MoneyTextTemplate(b, moneyNode, moneyPool);
    return moneyPool;
}

// The tap hint in the middle of the play area.
void BuildTapHint(Builder& b, MainWindow* mw, GameObject* hud) {
    GameObject* tutor1 = b.Node("Tutor1", hud, kCenter, {0, -40}, {800, 300});
    AddPulse(&b.Icon("TapIcon", tutor1, "TapMark", kTop, {0, -90}, 170)->gameObject(), 0.9f, 0.18f);
    b.Label("Text", tutor1, b.T("hint.tap"), 56, kBottom, {0, 50}, {800, 80});
    tutor1->SetActive(false);
    mw->Tutor1 = tutor1;
}

// The bottom tray with the three upgrades, above the banner.
void BuildUpgradeTray(Builder& b, MainWindow* mw, GameObject* hud) {
    GameObject* tray = b.Node("BottomTray", hud, kBottom, {0, kBannerHeight + 10}, {1040, 420}, {0.5f, 0});
    mw->HudPanels.push_back(b.Picture(tray, "Panel", kHudGlass, true));
    UpgradeControls objects = UpgradeButton(b, tray, "LevelObjects", "LableLevelObjects", "LevelObjectsPrice",
                                            "upgrade.objects", "IconObjects", -340);
    UpgradeControls speed =
        UpgradeButton(b, tray, "LevelSpeed", "LableLevelOSpeed", "LevelSpeedPrice", "upgrade.speed", "IconSpeed", 0);
    UpgradeControls fans =
        UpgradeButton(b, tray, "LevelFans", "LableLevelFans", "LevelFansPrice", "upgrade.fans", "IconFans", 340);
    // Over the tray, bobbing down at the upgrade it means; it never takes a pointer.
    GameObject* pointer = b.Node("BuyPointer", tray, kCenter, {0, 306}, {440, 130});
    GameObject* bob = b.Fill("Bob", pointer);
    GameObject* bubble = b.Node("Bubble", bob, kTop, {0, -44}, {440, 88});
    b.Picture(bubble, "PanelSmall", kWhite);
    b.Label("Text", bubble, b.T("hint.buy"), 36, kCenter, {0, 3}, {410, 70}, kInk);
    b.Label("Arrow", bob, "\u25BC", 44, kBottom, {0, 18}, {80, 50}, kWhite);
    AddBob(bob, 0.9f, {0, -16, 0});
    pointer->SetActive(false);
    auto* buyPointer = tray->AddComponent<BuyPointer>();
    buyPointer->Pointer = pointer;
    buyPointer->Buttons = {objects.button, speed.button, fans.button};

    mw->LevelObjects = objects.button;
    mw->LevelObjectsView = objects.view;
    mw->LableLevelObjects = objects.level;
    mw->LevelObjectsPrice = objects.price;
    mw->LevelSpeed = speed.button;
    mw->LevelSpeedView = speed.view;
    mw->LableLevelOSpeed = speed.level;
    mw->LevelSpeedPrice = speed.price;
    mw->LevelFans = fans.button;
    mw->LevelFansView = fans.view;
    mw->LableLevelFans = fans.level;
    mw->LevelFansPrice = fans.price;
}

// The top: worlds, money, options, level. Gives the coins' flight into the money panel.
Animator* BuildTopBar(Builder& b, MainWindow* mw, GameObject* hud) {
    Button* worlds = b.MakeButton("ChangeWorldButton", hud, kTopLeft, {103, -111}, {150, 150}, "ButtonBlue");
    mw->ChangeWorldButton = worlds;
    mw->ChangeWorldButtonIcon =
        b.Icon("ChangeWorldButtonIcon", &worlds->gameObject(), "IconWorld0", kCenter, {0, 8}, 112);
    b.Label("Caption", &worlds->gameObject(), b.T("worlds.button"), 30, kBottom, {0, -22}, {200, 40});

    GameObject* moneyPanel = b.Node("MoneyPanel", hud, kTop, {0, -40}, {560, 140}, {0.5f, 1});
    mw->HudPanels.push_back(b.Picture(moneyPanel, "PanelSmall", kHudGlass));
    b.Icon("Coin", moneyPanel, "IconCoin", kLeft, {72, 0}, 112);
    auto* moneyText = b.Label("MoneyText", moneyPanel, "0", 88, kCenter, {56, 4}, {420, 120});
    mw->MoneyText = moneyText;
    Animator* coinFlight = AddCoinFlight(b, moneyPanel);

    Button* options = b.MakeButton("OptionsButton", hud, kTopRight, {-93, -106}, {130, 130}, "ButtonPurple");
    b.Icon("Gear", &options->gameObject(), "IconGear", kCenter, {0, 6}, 88);
    mw->OptionsButton = options;

    GameObject* levelInfo = b.Node("LevelInfo", hud, kTop, {0, -200}, {620, 116}, {0.5f, 1});
    mw->HudPanels.push_back(b.Picture(levelInfo, "PanelSmall", kHudGlass));
    b.Icon("Star", levelInfo, "IconStar", kLeft, {62, 0}, 104);
    mw->LevelText = b.Label("LevelText", levelInfo, b.app().strings().Format("level.short", {"1"}), 40, kTopLeft,
                            {270, -30}, {300, 50}, kWhite, true, TextAnchor::MiddleLeft);
    GameObject* bar = b.Node("LevelSlider", levelInfo, {0, 0}, {355, 32}, {470, 40});
    b.Picture(bar, "Bar", Color{0, 0, 0, 0.4f});
    auto* slider = bar->AddComponent<Slider>();
    GameObject* fill = b.Fill("Fill", bar, 4, 4, 4, 4);
    b.Picture(fill, "Bar", kGold);
    slider->fillRect = fill->GetComponent<RectTransform>();
    mw->LevelInfo = levelInfo;
    mw->LevelSlider = slider;

    Button* levelUp = b.MakeButton("LevelUp", hud, kTop, {0, -258}, {700, 130}, "ButtonOrange");
    b.Icon("Star", &levelUp->gameObject(), "IconStar", kLeft, {70, 4}, 100);
    b.Label("Caption", &levelUp->gameObject(), b.T("levelUp.button"), 58, kCenter, {40, 6}, {540, 100});
    AddPulse(&levelUp->gameObject(), 0.9f, 0.06f);
    levelUp->gameObject().SetActive(false);
    mw->LevelUp = levelUp;
    return coinFlight;
}

// The x2 offer at the left, the running bonuses at the right.
void BuildBonusViews(Builder& b, MainWindow* mw, GameObject* hud) {
    // The offer keeps a place of its own at the left, below the hint that points at the worlds.
    GameObject* offerNode = b.Node("BonusButtonView", hud, kTopLeft, {153, -640}, {250, 290});
    auto* offer = offerNode->AddComponent<BonusButtonView>();
    Button* offerButton = b.MakeButton("BonusButton", offerNode, kCenter, {0, 0}, {250, 290}, "PanelSmall");
    // Solid, unlike the glass panels: a road stripe behind it would read as a strike-through.
    offerButton->gameObject().GetComponent<Image>()->color = kOfferCard;
    GameObject* ob = &offerButton->gameObject();
    offer->IconImage = b.Icon("IconImage", ob, "BonusMoney", kTop, {0, -88}, 148);
    b.Icon("AdTag", ob, "IconAd", kTopRight, {-22, -24}, 64);
    offer->TextBonus = b.Label("TextBonus", ob, b.T("bonus.money"), 34, kBottom, {0, 96}, {232, 44}, kGold);
    offer->DurationText = b.Label("DurationText", ob, "", 28, kBottom, {0, 62}, {232, 36});
    GameObject* timeBack = b.Node("TimeBar", ob, kBottom, {0, 36}, {170, 24});
    b.Picture(timeBack, "Bar", Color{0, 0, 0, 0.45f});
    Image* timeImage = b.Picture(b.Fill("TimeImage", timeBack, 3, 3, 3, 3), "Bar", Color::Hex(0x5BE06A));
    timeImage->type = ImageType::Filled;
    timeImage->fillMethod = FillMethod::Horizontal;
    offer->TimeImage = timeImage;
    offer->BonusButton = offerButton;
    offer->BonusIcons = {b.Sprite("BonusMoney"), b.Sprite("BonusSpeed"), b.Sprite("BonusFans")};
    AddPulse(ob, 1.0f, 0.05f);
    ob->SetActive(false);
    mw->BonusButtonView = offer;

    GameObject* activeNode = b.Node("ActiveBonusesView", hud, kTopRight, {-145, -520}, {240, 330});
    auto* active = activeNode->AddComponent<ActiveBonusesView>();
    struct Indicator {
        const char* node;
        const char* time;
        const char* icon;
        const char* what;  // what runs doubled
        float y;
    };
    const Indicator indicators[] = {{"BonusMoney", "TimeMoney", "BonusMoney", "bonus.runningMoney", 110},
                                    {"BonusSpeed", "TimeSpeed", "BonusSpeed", "bonus.runningSpeed", 0},
                                    {"BonusFans", "TimeFans", "BonusFans", "bonus.runningFans", -110}};
    for (const Indicator& ind : indicators) {
        GameObject* pill = b.Node(ind.node, activeNode, kCenter, {0, ind.y}, {240, 100});
        mw->HudPanels.push_back(b.Picture(pill, "PanelSmall", kHudGlass));
        b.Icon("Icon", pill, ind.icon, kLeft, {46, 0}, 78);
        b.Label("What", pill, b.T(ind.what), 26, kCenter, {40, 24}, {150, 34}, kGold);
        Text* t = b.Label(ind.time, pill, "00:00", 38, kCenter, {40, -16}, {150, 48});
        pill->SetActive(false);
        if (ind.y > 50) {
            active->BonusMoney = pill;
            active->TimeMoney = t;
        } else if (ind.y > -50) {
            active->BonusSpeed = pill;
            active->TimeSpeed = t;
        } else {
            active->BonusFans = pill;
            active->TimeFans = t;
        }
    }
    mw->ActiveBonusesView = active;
}

// The flying bonus crosses the middle band of the screen.
FlyBonusController* BuildFlyBonus(Scene& scene, Builder& b, MainWindow* mw, GameObject* hud) {
    GameObject* flyArea = scene.CreateObject("FlyBonusController", hud);
    auto* flyRect = flyArea->AddComponent<RectTransform>();
    // Up to a fixed distance below the top of the screen, whatever its shape: the gift (and the
    // path's swing past its points) stays clear of the top bar.
    flyRect->SetAnchors({0, 0.34f}, {1, 1});
    flyRect->SetPivot({0.5f, 0});
    flyRect->SetSizeDelta({0, -kFlyTopInset});
    auto* fly = flyArea->AddComponent<FlyBonusController>();
    Button* flyButton = b.MakeButton("FlyButton", flyArea, {0, 0}, {0, 0}, {170, 170}, "FlyBonus");
    flyButton->gameObject().GetComponent<Image>()->preserveAspect = true;
    AddPulse(&flyButton->gameObject(), 0.6f, 0.1f);
    flyButton->gameObject().SetActive(false);
    fly->FlyButton = flyButton;
    fly->Spline = scene.CreateObject("Spline", flyArea)->AddComponent<SplinePath>();
    mw->FlyBonusController = fly;
    return fly;
}

// Hints sit below the top bar, never over the money or the level, and bob toward what they mean.
void BuildHints(Builder& b, MainWindow* mw, GameObject* hud) {
    mw->Tutor2 = Hint(b, "Tutor2", hud, kTopLeft, {288, -410}, {520, 100}, b.T("hint.newWorld"), {0, 14, 0});
    mw->Tutor3 = Hint(b, "Tutor3", hud, kTop, {0, -420}, {540, 100}, b.T("hint.levelUp"), {0, 14, 0});
}

// A switch: green on its child `green`, grey on `grey`; green either while the toggle is on or while it
// is off.
Toggle* SwitchNode(Builder& b, GameObject* panel, const char* name, Vec2 pos, const char* green, const char* grey,
                   bool greenWhenOn) {
    GameObject* o = b.Node(name, panel, kCenter, pos, {160, 88});
    b.Picture(o, nullptr, Color{0, 0, 0, 0}, true);
    auto* toggle = o->AddComponent<Toggle>();
    GameObject* greenGo = b.Fill(green, o);
    b.Picture(greenGo, "SwitchOn");
    GameObject* greyGo = b.Fill(grey, o);
    b.Picture(greyGo, "SwitchOff");
    toggle->onGraphic = greenWhenOn ? greenGo : greyGo;
    toggle->offGraphic = greenWhenOn ? greyGo : greenGo;
    return toggle;
}

// A switch of the display: green while its setting is on (these show the setting itself).
Toggle* Switch(Builder& b, GameObject* panel, const char* name, Vec2 pos, bool on) {
    Toggle* toggle = SwitchNode(b, panel, name, pos, "On", "Off", true);
    toggle->SetIsOnWithoutNotify(on);
    return toggle;
}

// The options: three switches ("on" means the music, the sounds or vibration is off), the language and
// the save code.
// Below the top bar, under the gear; a press outside closes it. Gives the sounds' switch.
Toggle* BuildOptions(Builder& b, MainWindow* mw, GameObject* hud) {
    Toggle* toggleEffects = nullptr;
    GameObject* optionsGo = b.Node("OptionsGo", hud, kTopRight, {-28, -kTopBarDepth - 10}, {1024, 570}, {1, 1});
    b.Picture(optionsGo, "Panel", kWhite, true);
    // Two columns: the display with the long game's windows below it, then sound, language and the
    // save code.
    constexpr float kDx = 107;  // how far the right column sits right of the panel's middle
    b.Label("Title", optionsGo, b.T("options.title"), 46, kTop, {0, -56}, {500, 60}, kInk);
    // The version, small in the corner, for a player's report of a fault.
    b.Label("VersionText", optionsGo, std::string("v") + BuskerVersion(), 24, kTopRight, {-90, -34}, {120, 32},
            kInkSoft, false, TextAnchor::MiddleRight);
    struct Row {
        const char* name;
        const char* label;
        const char* icon;
        float y;
    };
    const Row rows[] = {{"ToggleMusic", "options.music", "IconMusic", 150},
                        {"ToggleEffects", "options.sounds", "IconSound", 58},
                        {"ToggleVibro", "options.vibration", "IconVibro", -34}};
    for (const Row& row : rows) {
        b.Icon("Icon", optionsGo, row.icon, kCenter, {kDx - 103, row.y}, 76);
        b.Label("Label", optionsGo, b.T(row.label), 42, kCenter, {kDx + 65, row.y}, {230, 60}, kInk, true,
                TextAnchor::MiddleLeft);
        // The switch shows the feature: green while it plays, that is while the toggle is off.
        Toggle* toggle = SwitchNode(b, optionsGo, row.name, {kDx + 297, row.y}, "Playing", "Muted", false);
        toggle->onGraphic->SetActive(false);
        const std::string name = row.name;
        if (name == "ToggleMusic") mw->ToggleMusic = toggle;
        else if (name == "ToggleEffects") toggleEffects = toggle;
        else mw->ToggleVibro = toggle;
    }
    b.Label("Label", optionsGo, b.T("options.language"), 42, kCenter, {kDx - 9, -126}, {240, 60}, kInk, true,
            TextAnchor::MiddleLeft);
    Button* language = b.CaptionButton("LanguageButton", optionsGo, kCenter, {kDx + 239, -126}, {230, 84},
                                       "ButtonOrange", b.T("language.name"), 36);
    language->gameObject().AddComponent<LanguageButton>()->NextButton = language;
    mw->ExportButton = b.CaptionButton("ExportButton", optionsGo, kCenter, {kDx - 9, -220}, {230, 90}, "ButtonBlue",
                                       b.T("options.export"), 40);
    mw->ImportButton = b.CaptionButton("ImportButton", optionsGo, kCenter, {kDx + 239, -220}, {230, 90}, "ButtonBlue",
                                       b.T("options.import"), 40);
    // The display, in rows as the sound's, each label as wide as its control leaves it (larger text
    // needs the room).
    auto* display = optionsGo->AddComponent<DisplayOptions>();
    constexpr float kLabelLeft = -492;
    auto displayLabel = [&](const char* key, float y, float controlLeft) {
        const float width = controlLeft - 8 - kLabelLeft;
        b.Label("Label", optionsGo, b.T(key), 36, kCenter, {kLabelLeft + width / 2, y}, {width, 50}, kInk, true,
                TextAnchor::MiddleLeft);
    };
    displayLabel("options.frameRate", 150, -250);
    display->FrameRateButton = b.CaptionButton("FrameRateButton", optionsGo, kCenter, {-150, 150}, {200, 84},
                                               "ButtonOrange", DisplayOptions::FrameRateCaption(b.app()), 34);
    display->FrameRateText = display->FrameRateButton->gameObject().GetComponentInChildren<Text>();
    displayLabel("options.motion", 58, -205);
    display->ToggleMotion = Switch(b, optionsGo, "ToggleMotion", {-125, 58}, b.app().screen().reducedMotion);
    displayLabel("options.largerText", -34, -205);
    display->ToggleText = Switch(b, optionsGo, "ToggleText", {-125, -34}, b.app().screen().largerText);
    // The long game's two windows, side by side under the display.
    mw->MilestonesButton = b.CaptionButton("MilestonesButton", optionsGo, kCenter, {-386, -180}, {222, 140},
                                           "ButtonOrange", b.T("milestones.button"), 30);
    mw->StatisticsButton = b.CaptionButton("StatisticsButton", optionsGo, kCenter, {-156, -180}, {222, 140},
                                           "ButtonOrange", b.T("stats.button"), 30);

    optionsGo->SetActive(false);
    mw->OptionsGo = optionsGo;
    return toggleEffects;
}

// The tour's button, under the options; it shows once a tour can be taken. And the banner of each
// milestone reached, below the level, taking no pointer.
void BuildTourButton(Builder& b, MainWindow* mw, GameObject* hud) {
    Button* tour = b.MakeButton("TourButton", hud, kTopRight, {-93, -262}, {130, 130}, "ButtonOrange");
    b.Icon("Star", &tour->gameObject(), "IconStar", kCenter, {0, 12}, 84);
    b.Label("Caption", &tour->gameObject(), b.T("tour.button"), 30, kBottom, {0, -22}, {200, 40});
    tour->gameObject().SetActive(false);
    mw->TourButton = tour;

    GameObject* bannerNode = b.Fill("MilestoneBanner", hud);
    auto* banner = bannerNode->AddComponent<MilestoneBanner>();
    GameObject* strip = b.Node("Banner", bannerNode, kTop, {0, -450}, {900, 140});
    b.Picture(strip, "PanelSmall", Color{0.36f, 0.2f, 0.55f, 0.92f});
    b.Icon("Star", strip, "IconStar", kLeft, {70, 0}, 96);
    banner->BannerText = b.Label("BannerText", strip, "", 36, kCenter, {50, 2}, {760, 120}, kGold);
    strip->SetActive(false);
    banner->Banner = strip;
}

// The debug panel: free levels, money, game variant, storage commands, reset.
void BuildDebugPanel(Builder& b, MainWindow* mw, GameObject* hud) {
    GameObject* debug = b.Node("DebugUI", hud, kCenter, {0, 60}, {960, 820});
    b.Picture(debug, "Panel", Color{0.12f, 0.13f, 0.2f, 0.94f}, true);
    b.Label("Title", debug, b.T("debug.title"), 48, kTop, {0, -56}, {600, 60});
    struct DebugButton {
        const char* name;
        const char* caption;  // the key of its text
        const char* sprite;
    };
    const DebugButton grid[4][3] = {
        {{"LevelObjectsI", "debug.objectsUp", "ButtonGreen"},
         {"LevelSpeedI", "debug.speedUp", "ButtonGreen"},
         {"LevelFansI", "debug.fansUp", "ButtonGreen"}},
        {{"LevelObjectsD", "debug.objectsDown", "ButtonOrange"},
         {"LevelSpeedD", "debug.speedDown", "ButtonOrange"},
         {"LevelFansD", "debug.fansDown", "ButtonOrange"}},
        {{"AddMoney", "debug.addMoney", "ButtonBlue"},
         {"ChangeType", "debug.variant", "ButtonBlue"},
         {"ResetButton", "debug.reset", "ButtonPurple"}},
        {{"StorageLoad", "debug.load", "ButtonGray"},
         {"StorageClear", "debug.clear", "ButtonGray"},
         {"StorageSave", "debug.save", "ButtonGray"}},
    };
    std::vector<Button*> debugButtons;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const DebugButton& d = grid[r][c];
            debugButtons.push_back(b.CaptionButton(d.name, debug, kCenter, {(c - 1) * 300.f, 200 - r * 160.f},
                                                   {280, 130}, d.sprite, b.T(d.caption), 40));
        }
    mw->LevelObjectsI = debugButtons[0];
    mw->LevelSpeedI = debugButtons[1];
    mw->LevelFansI = debugButtons[2];
    mw->LevelObjectsD = debugButtons[3];
    mw->LevelSpeedD = debugButtons[4];
    mw->LevelFansD = debugButtons[5];
    Ref<MainWindow> window(mw);
    debugButtons[6]->onClick.AddPersistentListener([window] { window->AddMoney(); });
    debugButtons[7]->onClick.AddPersistentListener([window] { window->ChangeType(0); });
    mw->ResetButton = debugButtons[8];
    debugButtons[9]->onClick.AddPersistentListener([] { Storage::Instance()->CallByName("Load"); });
    debugButtons[10]->onClick.AddPersistentListener([] { Storage::Instance()->CallByName("Clear"); });
    debugButtons[11]->onClick.AddPersistentListener([] { Storage::Instance()->CallByName("Save"); });
    debug->SetActive(false);
    mw->DebugUI = debug;
}

// The three reward windows, above the main window; each flies its coins into the money panel.
void BuildRewardWindows(Builder& b, MainWindow* mw, GameObject* canvas, FlyBonusController* fly, Animator* coinFlight) {
    fly->FlyRewardWindow = AddRewardWindow<FlyRewardWindow>(b, canvas, "FlyRewardWindow", b.T("gift.title"), "FlyBonus",
                                                            b.T("gift.subtitle"));
    RewardWindowParts levelUpParts{}, welcomeParts{};
    LevelUpWindow* levelUpWindow = AddRewardWindow<LevelUpWindow>(b, canvas, "LevelUpWindow", b.T("levelUp.title"),
                                                                  "IconStar", b.T("levelUp.subtitle"), &levelUpParts);
    levelUpParts.info->gameObject().SetName("LevelReached");
    // Read top down: the level reached, then what it pays.
    {
        RectTransform* reached = levelUpParts.info->gameObject().GetComponent<RectTransform>();
        RectTransform* subtitle =
            levelUpParts.info->gameObject().parent()->Find("Subtitle")->GetComponent<RectTransform>();
        const Vec2 was = reached->anchoredPosition();
        reached->SetAnchoredPosition(subtitle->anchoredPosition());
        subtitle->SetAnchoredPosition(was);
    }
    levelUpParts.info->fontSize = 50;
    levelUpWindow->LevelReached = levelUpParts.info;
    mw->LevelUpWindow = levelUpWindow;
    WelcomeBackWindow* welcome = AddRewardWindow<WelcomeBackWindow>(
        b, canvas, "WelcomeBackWindow", b.T("welcome.title"), "IconCoin", b.T("welcome.subtitle"), &welcomeParts);
    welcomeParts.info->gameObject().SetName("AwayText");
    welcome->AwayText = welcomeParts.info;
    welcome->RateText = welcomeParts.note;
    mw->WelcomeBackWindow = welcome;

    for (RewardWindow* w : {static_cast<RewardWindow*>(fly->FlyRewardWindow.get()),
                            static_cast<RewardWindow*>(levelUpWindow), static_cast<RewardWindow*>(welcome)})
        w->CoinFlight = coinFlight;
}

// A window's close button, in its card's top right corner.
Button* CloseButtonOf(Builder& b, GameObject* card) {
    return b.MakeButton("CloseButton", card, kTopRight, {-36, -36}, {120, 120}, "IconClose");
}

// The tour offer: the fame now, what a tour gives and what every coin pays after it.
void BuildTourWindow(Builder& b, MainWindow* mw, GameObject* canvas) {
    GameObject* card = nullptr;
    GameObject* tourWin = b.Window("TourWindow", canvas, {880, 1120}, b.T("tour.title").c_str(), card);
    auto* tour = tourWin->AddComponent<TourWindow>();
    tour->CloseButton = CloseButtonOf(b, card);
    auto* rays = b.Icon("Rays", card, "Rays", kCenter, {0, 290}, 440);
    if (!b.app().screen().reducedMotion) AddPulse(&rays->gameObject(), 2.4f, 0.08f);
    b.Icon("Icon", card, "IconStar", kCenter, {0, 290}, 220);
    tour->FameText = b.Label("FameText", card, "", 38, kCenter, {0, 120}, {800, 56}, kInkSoft, false);
    tour->GainText = b.Label("GainText", card, "", 100, kCenter, {0, 20}, {800, 120}, kRewardGold);
    tour->GainText->shadowColor = Color{0.55f, 0.3f, 0, 0.35f};
    tour->FactorText = b.Label("FactorText", card, "", 44, kCenter, {0, -80}, {800, 60}, kInk);
    tour->NoteText = b.Label("NoteText", card, "", 34, kCenter, {0, -190}, {800, 110}, kInkSoft, false);
    tour->ConfirmButton =
        b.CaptionButton("ConfirmButton", card, kCenter, {0, -420}, {480, 140}, "ButtonGreen", b.T("tour.confirm"), 54);
    mw->TourWindow = tour;
}

// The milestones, eight to a page, each with its bar.
void BuildMilestonesWindow(Builder& b, MainWindow* mw, GameObject* canvas) {
    GameObject* card = nullptr;
    GameObject* win = b.Window("MilestonesWindow", canvas, {960, 1500}, b.T("milestones.title").c_str(), card);
    auto* milestones = win->AddComponent<MilestonesWindow>();
    milestones->CloseButton = CloseButtonOf(b, card);
    milestones->CountText = b.Label("CountText", card, "", 32, kTop, {0, -175}, {880, 50}, kInkSoft, false);
    for (int r = 0; r < 8; ++r) {
        const std::string name = "Milestone" + std::to_string(r);
        GameObject* row = b.Node(name.c_str(), card, kTop, {0, -275 - r * 128.f}, {880, 116});
        b.Picture(row, "PanelSmall", Color{0, 0, 0, 0.06f});
        MilestonesWindow::Row parts;
        parts.Root = row;
        parts.Goal = b.Label("Goal", row, "", 36, kTopLeft, {330, -34}, {600, 50}, kInk, true, TextAnchor::MiddleLeft);
        parts.Reward = b.Label("Reward", row, "", 32, kTopRight, {-120, -34}, {220, 50}, kRewardGold, true,
                               TextAnchor::MiddleRight);
        GameObject* bar = b.Node("Bar", row, kBottom, {0, 28}, {820, 28});
        b.Picture(bar, "Bar", Color{0, 0, 0, 0.18f});
        auto* slider = bar->AddComponent<Slider>();
        GameObject* fill = b.Fill("Fill", bar, 3, 3, 3, 3);
        b.Picture(fill, "Bar", kGold);
        slider->fillRect = fill->GetComponent<RectTransform>();
        parts.Bar = slider;
        milestones->Rows.push_back(parts);
    }
    milestones->PrevButton =
        b.CaptionButton("PrevButton", card, kBottom, {-300, 95}, {200, 110}, "ButtonBlue", "<", 60);
    milestones->NextButton = b.CaptionButton("NextButton", card, kBottom, {300, 95}, {200, 110}, "ButtonBlue", ">", 60);
    milestones->PageText = b.Label("PageText", card, "", 44, kBottom, {0, 95}, {300, 70}, kInk);
    mw->MilestonesWindow = milestones;
}

// The statistics: a label and its value on each line.
void BuildStatisticsWindow(Builder& b, MainWindow* mw, GameObject* canvas) {
    GameObject* card = nullptr;
    GameObject* win = b.Window("StatisticsWindow", canvas, {920, 1300}, b.T("stats.title").c_str(), card);
    auto* stats = win->AddComponent<StatisticsWindow>();
    stats->CloseButton = CloseButtonOf(b, card);
    const std::vector<std::string>& labels = StatisticsWindow::Labels();
    for (size_t i = 0; i < labels.size(); ++i) {
        const std::string name = "Statistic" + std::to_string(i);
        GameObject* row = b.Node(name.c_str(), card, kTop, {0, -200 - i * 104.f}, {840, 92});
        if (i % 2 == 0) b.Picture(row, "PanelSmall", Color{0, 0, 0, 0.06f});
        b.Label("Label", row, b.T(labels[i].c_str()), 38, kLeft, {210, 0}, {400, 70}, kInkSoft, false,
                TextAnchor::MiddleLeft);
        stats->Values.push_back(
            b.Label("Value", row, "", 40, kRight, {-210, 0}, {400, 70}, kInk, true, TextAnchor::MiddleRight));
    }
    mw->StatisticsWindow = stats;
}

void BuildWorldSelection(Builder& b, MainWindow* mw, GameObject* canvas) {
    GameObject* card = nullptr;
    GameObject* worldWin = b.Window("WorldSelectionWindow", canvas, {1000, 1300}, b.T("worlds.title"), card);
    auto* selection = worldWin->AddComponent<WorldSelectionWindow>();
    selection->CloseButton = CloseButtonOf(b, card);
    Ref<WorldSelectionWindow> selectionRef(selection);
    for (int i = 0; i < SaveData::kWorldCount; ++i) {
        const std::string entryName = "LocationButton" + std::to_string(i);
        GameObject* entry = b.Node(entryName.c_str(), card, kCenter, {0, 330 - i * 330.f}, {940, 290});
        b.Picture(entry, "LocationInactive", kWhite, true);
        auto* button = entry->AddComponent<Button>();
        button->colors.disabledColor = Color{0.94f, 0.94f, 0.96f, 1};
        auto* loc = entry->AddComponent<LocationButton>();
        const std::string icon = WorldIconName(i);
        b.Icon("WorldIcon", entry, icon.c_str(), kLeft, {145, 0}, 230);
        // Three lines beside the picture: the name, the world's own line, and while locked the level
        // that opens it, clear of the card's border (a longer line shrinks). The one padlock lies on the picture.
        loc->NameText =
            b.Label("NameText", entry, "", 52, kTopLeft, {595, -72}, {640, 70}, kInk, true, TextAnchor::MiddleLeft);
        // The world's own line, in the player's language where the texts have it.
        const std::string tagline =
            b.app().strings().GetOr("worlds.tagline" + std::to_string(i), WorldRowOf(i).tagline);
        loc->LevelText = b.Label("LevelText", entry, tagline, 31, kTopLeft, {595, -145}, {640, 56}, kInkSoft, false,
                                 TextAnchor::MiddleLeft);
        GameObject* lockInfo = b.Node("LockInfo", entry, kTopLeft, {595, -218}, {640, 60});
        b.Label("OpensAt", lockInfo, b.T("worlds.opensAt"), 38, kLeft, {95, 0}, {190, 56}, kInkSoft, false,
                TextAnchor::MiddleLeft);
        loc->LevelLockTText = b.Label("LevelLockTText", lockInfo, "", 42, kLeft, {420, 0}, {440, 56},
                                      Color::Hex(0xD8404A), true, TextAnchor::MiddleLeft);
        GameObject* lock = b.Node("Lock", entry, kLeft, {145, 0}, {230, 230});
        b.Picture(b.Fill("Veil", lock), "PanelSmall", Color{0.1f, 0.1f, 0.18f, 0.45f});
        b.Icon("LockPicture", lock, "IconLock", kCenter, {0, 0}, 130);
        loc->Lock = lock;
        loc->LockInfo = lockInfo;
        loc->LocButton = button;
        // The world played now: its golden look, and a check mark on its picture for eyes that do not
        // tell the gold.
        GameObject* current = &b.Icon("CurrentMark", entry, "MarkAffordable", kLeft, {230, -80}, 84)->gameObject();
        current->SetActive(false);
        loc->CurrentMark = current;
        loc->ActiveLocation = b.Sprite("LocationActive");
        loc->InactiveLocation = b.Sprite("LocationInactive");
        // Entering a world also closes the selection.
        button->onClick.AddPersistentListener([selectionRef] {
            if (WorldSelectionWindow* w = selectionRef.get()) w->HideWindow();
        });
        selection->LocationButtons.push_back(loc);
    }
    mw->WorldSelectionWindow = selection;
}

// The save code: the field, what it holds or why it is refused, COPY when exporting or PASTE when
// importing, and CONFIRM once a pasted code is good.
void BuildTransferWindow(Builder& b, MainWindow* mw, GameObject* canvas) {
    GameObject* card = nullptr;
    GameObject* transferWin = b.Window("TransferWindow", canvas, {900, 1060}, b.T("transfer.title"), card);
    auto* transfer = transferWin->AddComponent<TransferWindow>();
    transfer->TitleText = card->Find("Header")->Find("Title")->GetComponent<Text>();
    transfer->CloseButton = CloseButtonOf(b, card);
    GameObject* field = b.Node("CodeField", card, kCenter, {0, 300}, {800, 110});
    b.Picture(field, "Bar", Color{0, 0, 0, 0.1f});
    transfer->CodeText = b.Label("CodeText", field, "", 34, kCenter, {0, 0}, {770, 100}, kInk, false);
    transfer->MessageText = b.Label("MessageText", card, "", 38, kCenter, {0, 40}, {840, 360}, kInkSoft, false);
    transfer->CopyButton =
        b.CaptionButton("CopyButton", card, kCenter, {0, -250}, {380, 130}, "ButtonBlue", b.T("transfer.copy"), 50);
    transfer->DoneButton =
        b.CaptionButton("DoneButton", card, kCenter, {0, -250}, {380, 130}, "ButtonGreen", b.T("transfer.done"), 54);
    transfer->DoneButton->gameObject().SetActive(false);
    transfer->PasteButton =
        b.CaptionButton("PasteButton", card, kCenter, {0, -250}, {380, 130}, "ButtonBlue", b.T("transfer.paste"), 50);
    transfer->ConfirmButton = b.CaptionButton("ConfirmButton", card, kCenter, {0, -410}, {440, 130}, "ButtonGreen",
                                              b.T("transfer.confirm"), 54);
    mw->TransferWindow = transfer;
}

// Purchase effects, in the world around the performer.
void BuildPurchaseEffects(Scene& scene, Builder& b, MainWindow* mw) {
    GameObject* effects = scene.CreateObject("InterfaceEffects");
    mw->SfxObject = b.Effect("SfxObject", effects, {0, 1.6f, 0}, Color::Hex(0xFFD84D), Color{1, 0.6f, 0.1f, 0}, 36);
    mw->SfxOSpeed = b.Effect("SfxOSpeed", effects, {0, 1.0f, 0}, Color::Hex(0x6FC8FF), Color{0.3f, 0.5f, 1, 0}, 36);
    mw->SfxFans = b.Effect("SfxFans", effects, {0, 0.6f, 1.5f}, Color::Hex(0xFF8DB3), Color{0.9f, 0.3f, 0.6f, 0}, 36);
    mw->ObjectUpSfx = b.Effect("ObjectUpSfx", effects, {0, 2.2f, 0}, Color{1, 1, 1, 1}, Color{1, 0.9f, 0.5f, 0}, 24);
}

// The save warnings, last on the canvas so no window hides them. The strip takes no pointer; the
// unread-save card takes pointers as a window does, and the notice of another game takes them all.
void BuildSaveStatus(Builder& b, GameObject* canvas) {
    auto* saveStatus = b.Fill("SaveStatus", canvas)->AddComponent<SaveStatusBanner>();
    // Just above the upgrade tray, clear of its buttons; tall enough for a message of four lines.
    GameObject* strip = b.Node("SaveStatusBanner", canvas, kBottom, {0, kBannerHeight + 507}, {960, 220});
    b.Picture(strip, "PanelSmall", Color{0.55f, 0.1f, 0.14f, 0.9f});
    saveStatus->Message = b.Label("Text", strip, "", 36, kCenter, {0, 2}, {920, 200});
    saveStatus->Message->wrap = true;  // a long clause on two lines rather than one too small
    strip->SetActive(false);
    saveStatus->Banner = strip;

    auto* unread = b.Fill("UnreadSave", canvas)->AddComponent<UnreadSaveNotice>();
    GameObject* card = b.Node("UnreadSaveNotice", canvas, kCenter, {0, 200}, {900, 560});
    b.Picture(card, "Panel", kWhite, true);
    unread->Message = b.Label("Text", card, "", 40, kCenter, {0, 90}, {820, 300}, kInk, false);
    unread->CopyButton =
        b.CaptionButton("CopyButton", card, kCenter, {-190, -170}, {340, 130}, "ButtonBlue", b.T("transfer.copy"), 50);
    unread->CloseButton =
        b.CaptionButton("CloseButton", card, kCenter, {190, -170}, {340, 130}, "ButtonGreen", b.T("save.ok"), 50);
    card->SetActive(false);
    unread->Panel = card;

    auto* inUse = b.Fill("InUse", canvas)->AddComponent<InUseNotice>();
    GameObject* notice = b.Fill("InUseNotice", canvas);
    b.Picture(b.Fill("Dim", notice), nullptr, Color{0.02f, 0.03f, 0.1f, 0.72f}, true);
    GameObject* panel = b.Node("Panel", notice, kCenter, {0, 0}, {900, 460});
    b.Picture(panel, "Panel", kWhite, true);
    inUse->Message = b.Label("Text", panel, "", 52, kCenter, {0, 90}, {820, 160}, kInk);
    inUse->PlayHere =
        b.CaptionButton("PlayHere", panel, kCenter, {0, -110}, {460, 140}, "ButtonGreen", b.T("save.playHere"), 56);
    notice->SetActive(false);
    inUse->Panel = notice;
}

// A wide screen: the money, the level, their hints and the bonuses in a column at the left, the
// upgrades stacked at the right, the street between them; the windows stay in the middle.
void BuildWideLayout(GameObject* canvas) {
    auto* wide = canvas->AddComponent<WideLayout>();
    wide->canvas = canvas->GetComponent<Canvas>();
    auto node = [canvas](const char* path) {
        GameObject* o = canvas->Find(path);
        if (!o) throw std::logic_error(std::string("the wide layout needs ") + path + ", which the interface lacks");
        return o;
    };
    auto add = [&](const char* path, WideLayout::Placement p) {
        wide->Add(node(path)->GetComponent<RectTransform>(), p);
    };
    using P = WideLayout;
    add("MainWindow/MoneyPanel", P::At(kTopLeft, {500, -40}, {560, 140}, {0.5f, 1}));
    add("MainWindow/LevelInfo", P::At(kTopLeft, {500, -200}, {620, 116}, {0.5f, 1}));
    add("MainWindow/LevelUp", P::At(kTopLeft, {500, -265}, {700, 130}));
    // The two hints are never up together: one is for the first levels, the other for the second world.
    add("MainWindow/Tutor2", P::At(kTopLeft, {310, -450}, {520, 100}));
    add("MainWindow/Tutor3", P::At(kTopLeft, {500, -450}, {540, 100}));
    add("MainWindow/BonusButtonView", P::At(kTopLeft, {170, -720}, {250, 290}));
    add("MainWindow/ActiveBonusesView", P::At(kTopLeft, {420, -720}, {240, 330}));
    add("MainWindow/BottomTray", P::At(kRight, {-30, -20}, {400, 1190}, {1, 0.5f}));
    add("MainWindow/BottomTray/LevelObjects", P::At(kCenter, {0, 390}, {326, 380}));
    add("MainWindow/BottomTray/LevelSpeed", P::At(kCenter, {0, 0}, {326, 380}));
    add("MainWindow/BottomTray/LevelFans", P::At(kCenter, {0, -390}, {326, 380}));
    // A refusal's "Need ... more" beside its button, not over the one above.
    for (const char* need : {"MainWindow/BottomTray/LevelObjects/Need", "MainWindow/BottomTray/LevelSpeed/Need",
                             "MainWindow/BottomTray/LevelFans/Need"})
        add(need, P::At(kLeft, {-210, 0}, {380, 64}));
    add("MainWindow/FlyBonusController", {{0.3f, 0.25f}, {0.7f, 1}, {0, 0}, {0, -260}, {0.5f, 0}});
    add("SaveStatusBanner", P::At(kBottom, {0, 270}, {960, 220}));
    // The buy pointer sits at the left of its button, its arrow pointing right.
    add("MainWindow/BottomTray/BuyPointer/Bob/Bubble", P::At(kCenter, {-30, 0}, {440, 88}));
    GameObject* arrow = node("MainWindow/BottomTray/BuyPointer/Bob/Arrow");
    add("MainWindow/BottomTray/BuyPointer/Bob/Arrow", P::At(kRight, {20, 0}, {80, 50}));
    Ref<BuyPointer> pointer(node("MainWindow/BottomTray")->GetComponent<BuyPointer>());
    Ref<Text> arrowText(arrow->GetComponent<Text>());
    wide->onChange.push_back([pointer, arrowText](bool isWide) {
        if (BuyPointer* p = pointer.get()) p->Offset = isWide ? Vec2{-440, 0} : Vec2{0, 300};
        if (Text* t = arrowText.get()) t->text = isWide ? "\u25B6" : "\u25BC";
    });
}

}  // namespace

InterfaceRefs BuildInterface(Scene& scene) {
    Builder b(scene);

    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();

    GameObject* hud = b.Fill("MainWindow", canvas);
    MainWindow* mw = hud->AddComponent<MainWindow>();
    mw->SpriteButtonGreen = b.Sprite("ButtonGreen");
    mw->SpriteButtonGray = b.Sprite("ButtonGray");
    mw->EnableDebugUI = false;
    for (int w = 0; w < SaveData::kWorldCount; ++w) mw->HudPanelColors.push_back(WorldRowOf(w).hudGlass);

    // Creation order is update and drawing order, which seeded runs repeat.
    ObjectPool* moneyPool = BuildPools(b, mw, hud);
    BuildTapHint(b, mw, hud);
    BuildUpgradeTray(b, mw, hud);
    Animator* coinFlight = BuildTopBar(b, mw, hud);
    BuildBonusViews(b, mw, hud);
    FlyBonusController* fly = BuildFlyBonus(scene, b, mw, hud);
    BuildHints(b, mw, hud);
    // Under the options, which open over it.
    BuildTourButton(b, mw, hud);
    Toggle* toggleEffects = BuildOptions(b, mw, hud);
    BuildDebugPanel(b, mw, hud);
    BuildRewardWindows(b, mw, canvas, fly, coinFlight);
    BuildWorldSelection(b, mw, canvas);
    BuildTransferWindow(b, mw, canvas);
    BuildTourWindow(b, mw, canvas);
    BuildMilestonesWindow(b, mw, canvas);
    BuildStatisticsWindow(b, mw, canvas);
    BuildPurchaseEffects(scene, b, mw);
    BuildSaveStatus(b, canvas);
    BuildWideLayout(canvas);

    return InterfaceRefs{mw, moneyPool, toggleEffects};
}
