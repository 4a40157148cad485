/*
 * Checks the interface from layout to drawing: rectangles on several screen sizes, hit tests,
 * presses by touch and mouse, controls and their listeners, the list of drawn elements, and the
 * registered pictures. Most tests build a small scene with the node helpers inside LoadScene, keep
 * references to the parts they need, and drive frames through UiFixture. Rectangles and hits come
 * from the last layout, so a test that moves something runs a frame or asks for a layout before it
 * reads the result. The picture tests need no scene and compare the sprites of apps started with
 * different drawing options.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "Content/Sprites.h"
#include "Engine/UiSystemImpl.h"
#include "Engine/UI.h"
#include "tests/LayoutCheck.h"
#include "tests/TestApp.h"

namespace {

AppOptions ScreenOf(int w, int h) {
    AppOptions o = TestApp::Defaults();
    o.screenWidth = w;
    o.screenHeight = h;
    return o;
}

// The position is the offset of the pivot from the anchors. The size is added to the span between
// the anchors: with both anchors on one point it is the node's own size, while anchors 0 to 1 with
// -40 on a parent 1080 wide give 1040.
GameObject* UiNode(Scene& s, const char* name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size,
                   Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* o = s.CreateObject(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    rt->SetPivot(pivot);
    return o;
}

// On the default screen of 1080 x 1920 the canvas scale is 1, so units and pixels agree and the
// tests can use one number for both.
GameObject* MakeCanvas(Scene& s, const char* name = "Canvas") {
    GameObject* c = s.CreateObject(name);
    c->AddComponent<Canvas>();
    c->AddComponent<RectTransform>();
    return c;
}

// A button of 200 x 100 units centred at `pos` from the canvas's bottom left.
Button* MakeButton(Scene& s, GameObject* parent, const char* name, Vec2 pos) {
    // The Image is what a pointer hits and the Button on the same node takes the press, so both
    // are needed. A button at {300, 300} covers x from 200 to 400 and y from 250 to 350.
    GameObject* o = UiNode(s, name, parent, {0, 0}, {0, 0}, pos, {200, 100});
    o->AddComponent<Image>();
    return o->AddComponent<Button>();
}

// Compares with a small tolerance, as the scale and the anchors are worked out in floats.
void ExpectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

// An app with the real interface system, plus helpers that feed it one touch per frame. Tests with
// several fingers or the mouse fill the input themselves and call Step.
struct UiFixture {
    explicit UiFixture(AppOptions o = TestApp::Defaults()) : t(AppServices{}, std::move(o)) {
        // Set before a test loads its scene, so the interface system is there from the first
        // frame.
        t.app.SetUiSystem(std::make_unique<UiSystemImpl>(t.app));
    }
    void Touch(int finger, Vec2 p, TouchPhase phase) {
        // The method hides the type of the same name, so the type is written with its global
        // qualifier. The assignment replaces the whole list, which limits this helper to one
        // finger at a time.
        t.app.input().touches = {::Touch{finger, p, phase}};
        t.app.Step(1.f / 60);
        // The touch must not be seen again by a later Step. A press that has begun lives on in the
        // interface system, so a following call with the same finger continues it.
        t.app.input().touches.clear();
    }
    // Press and release take a frame each and must carry the same finger, since each finger has
    // its own press.
    void Tap(Vec2 p, int finger = 0) {
        Touch(finger, p, TouchPhase::Began);
        Touch(finger, p, TouchPhase::Ended);
    }
    TestApp t;
    // Bound to a part of t, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    App& app = t.app;
};

}  // namespace

TEST(UiLayout, AnchorsFollowTheScreenAtAnySize) {
    struct Case {
        int w, h;
        // Expected rectangles in screen pixels, measured from the bottom left corner.
        Rect bar, badge, half;
    };
    // A top bar stretched with 20-unit margins, a badge at its right end, and a node scaled to half
    // about its pivot. 540 x 960 scales the reference by 0.5; 1080 x 2400 keeps the scale and grows the
    // canvas; a landscape 1920 x 1080 takes the smaller factor.
    const Case cases[] = {
        {1080, 1920, {20, 1700, 1040, 200}, {940, 1750, 100, 100}, {490, 935, 100, 50}},
        {540, 960, {10, 850, 520, 100}, {470, 875, 50, 50}, {245, 467.5f, 50, 25}},
        {1080, 2400, {20, 2180, 1040, 200}, {940, 2230, 100, 100}, {490, 1175, 100, 50}},
        {1920,
         1080,
         {11.25f, 956.25f, 1897.5f, 112.5f},
         {1841.25f, 984.375f, 56.25f, 56.25f},
         {931.875f, 525.9375f, 56.25f, 28.125f}},
    };
    // In the landscape case the factors are 1920/1080 and 1080/1920, and the smaller, 0.5625, is
    // used. The canvas is then 1920 / 0.5625 = 3413.33 units wide, and the bar (3413.33 - 40) x
    // 0.5625 = 1897.5 pixels.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UiFixture f(ScreenOf(c.w, c.h));
        Ref<RectTransform> bar, badge, half;
        f.app.LoadScene([&](Scene& s) {
            GameObject* canvas = MakeCanvas(s);
            // The pivot is on the top edge, 20 units below the screen's top: on 1080 x 1920 the
            // bar reaches from 1700 to 1900.
            GameObject* b = UiNode(s, "Bar", canvas, {0, 1}, {1, 1}, {0, -20}, {-40, 200}, {0.5f, 1});
            bar = b->GetComponent<RectTransform>();
            // Anchored to the middle of the bar's right end at 1060, with its pivot on its own
            // right edge: the edge lies at 1040, so the badge starts at 940.
            badge = UiNode(s, "Badge", b, {1, 0.5f}, {1, 0.5f}, {-20, 0}, {100, 100}, {1, 0.5f})
                        ->GetComponent<RectTransform>();
            GameObject* h = UiNode(s, "Half", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
            // Scaling keeps the pivot in place, so the centre stays at (540, 960) while 200 x 100
            // becomes 100 x 50, with its corner at (490, 935).
            h->SetLocalScale({0.5f, 0.5f, 1});
            half = h->GetComponent<RectTransform>();
        });
        f.app.Step(1.f / 60);  // the frame's layout pass
        ExpectRect(bar->screenRect(), c.bar.x, c.bar.y, c.bar.width, c.bar.height);
        ExpectRect(badge->screenRect(), c.badge.x, c.badge.y, c.badge.width, c.badge.height);
        ExpectRect(half->screenRect(), c.half.x, c.half.y, c.half.width, c.half.height);
        // The on-demand layout agrees with the frame's.
        ExpectRect(badge->ComputeScreenRect(), c.badge.x, c.badge.y, c.badge.width, c.badge.height);
    }
}

TEST(UiLayout, StretchSliderAndTapAnchorSitOnTheirPoints) {
    UiFixture f;
    Ref<RectTransform> panel, fill, mark;
    Ref<Slider> slider;
    f.app.LoadScene([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        GameObject* p = s.CreateObject("Panel", canvas);
        panel = p->AddComponent<RectTransform>();
        // The insets are left, bottom, right and top: 1080 - 10 - 30 = 1040 wide and 1920 - 20 -
        // 40 = 1860 high.
        panel->Stretch(10, 20, 30, 40);
        GameObject* bar = UiNode(s, "Bar", canvas, {0, 0}, {0, 0}, {500, 500}, {400, 40});
        slider = bar->AddComponent<Slider>();
        GameObject* fi = s.CreateObject("Fill", bar);
        fill = fi->AddComponent<RectTransform>();
        fill->Stretch();
        // The slider drives this rectangle, so the fill's own full stretch gives way to the
        // slider's value.
        slider->fillRect = fill.get();
        mark = UiNode(s, "Mark", canvas, {0, 0}, {0, 0}, {0, 0}, {80, 80})->GetComponent<RectTransform>();
    });
    slider->SetValue(0.25f);
    // The tap effect's placement: both anchors at the touch over the screen size, no offset.
    mark->SetAnchors({1000.f / 1080, 500.f / 1920}, {1000.f / 1080, 500.f / 1920});
    // Lays the interface out at once, so the rectangles can be read without running a frame.
    Canvas::ForceUpdateCanvases();
    ExpectRect(panel->screenRect(), 10, 20, 1040, 1860);
    // The bar covers x from 300 to 700; a value of 0.25 fills the first 100 of its 400 units.
    ExpectRect(fill->screenRect(), 300, 480, 100, 40);
    EXPECT_NEAR(mark->screenRect().center().x, 1000, 1e-3);
    EXPECT_NEAR(mark->screenRect().center().y, 500, 1e-3);
    // A value beyond the range is held at its end, here 1.
    slider->SetValue(7);
    EXPECT_EQ(slider->value(), 1);
}

TEST(UiHitTest, FrontMostActiveRaycastTargetWins) {
    UiFixture f;
    Ref<Image> back, front, child, label, noRaycast, topCanvasImage;
    Ref<GameObject> hidden;
    f.app.LoadScene([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        // Back covers 100 to 500 both ways and Child 250 to 350 in its middle. Front covers x from
        // 350 to 550, so it overlaps Back but not Child, and each probe below has one expected
        // winner.
        GameObject* b = UiNode(s, "Back", canvas, {0, 0}, {0, 0}, {300, 300}, {400, 400});
        back = b->AddComponent<Image>();
        child = UiNode(s, "Child", b, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100})->AddComponent<Image>();
        // A later sibling is drawn above the earlier one and its children.
        GameObject* fr = UiNode(s, "Front", canvas, {0, 0}, {0, 0}, {450, 300}, {200, 200});
        front = fr->AddComponent<Image>();
        // Hidden, or not a raycast target: never hit.
        GameObject* h = UiNode(s, "Hidden", canvas, {0, 0}, {0, 0}, {300, 300}, {50, 50});
        h->AddComponent<Image>();
        h->SetActive(false);
        hidden = h;
        // Glass lies over the probe at (300, 300) and comes later than Child, so the hit would be
        // its own if it took pointers.
        noRaycast = UiNode(s, "Glass", canvas, {0, 0}, {0, 0}, {300, 300}, {60, 60})->AddComponent<Image>();
        noRaycast->SetRaycastTarget(false);
        label = UiNode(s, "Label", canvas, {0, 0}, {0, 0}, {200, 200}, {60, 60})->AddComponent<Image>();
        // A canvas of a higher sorting order is in front.
        GameObject* top = MakeCanvas(s, "Overlay");
        top->GetComponent<Canvas>()->sortingOrder = 5;
        topCanvasImage = UiNode(s, "Shield", top, {0, 0}, {0, 0}, {900, 900}, {100, 100})->AddComponent<Image>();
    });
    Scene& s = f.app.scene();
    EXPECT_EQ(RaycastUi(s, {300, 300}), child.get());  // child above its parent; glass and hidden ignored
    EXPECT_EQ(RaycastUi(s, {150, 300}), back.get());
    EXPECT_EQ(RaycastUi(s, {420, 300}), front.get());  // front covers the parent's right half
    EXPECT_EQ(RaycastUi(s, {700, 700}), nullptr);
    EXPECT_EQ(RaycastUi(s, {900, 900}), topCanvasImage.get());
    // Switching a component off takes it out of the hit test without a frame in between, and the
    // point falls through to Back.
    label->SetEnabled(false);
    EXPECT_EQ(RaycastUi(s, {200, 200}), back.get());
    // Activating an object likewise counts at once: Hidden is a later sibling than Back and Front,
    // so it now wins over Child.
    hidden->SetActive(true);
    EXPECT_EQ(RaycastUi(s, {300, 300}), hidden->GetComponent<Image>());
    // The sorting order decides over root order.
    s.Find("Overlay")->GetComponent<Canvas>()->sortingOrder = -1;
    s.Find("Canvas")->SetSiblingIndex(5);
    // Cover has the same rectangle as Shield, so what decides between them is which canvas is in
    // front.
    UiNode(s, "Cover", s.Find("Canvas"), {0, 0}, {0, 0}, {900, 900}, {100, 100})->AddComponent<Image>();
    EXPECT_EQ(RaycastUi(s, {900, 900})->gameObject().name(), "Cover");
    // The hit tests keep to the last layout until the frame ends or something is switched: a control
    // moved meanwhile is hit where it is after the frame.
    front->gameObject().SetLocalPosition({-300, 0, 0});
    // The local position works as an offset from the anchored place: 450 - 300 puts Front's centre
    // at x = 150, with y still 300.
    f.app.Step(1.f / 60);
    EXPECT_EQ(RaycastUi(s, {150, 300}), front.get());
    // This point was inside Front before the move and is beyond Back's right edge at 500, so
    // nothing is left there to hit.
    EXPECT_EQ(RaycastUi(s, {520, 300}), nullptr);
}

TEST(UiInput, ClickOnReleaseOverTheSamePressableButton) {
    UiFixture f;
    Ref<Button> ok, other;
    Ref<Image> panel;
    int okClicks = 0, otherClicks = 0;
    f.app.LoadScene([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        ok = MakeButton(s, canvas, "Ok", {300, 300});
        other = MakeButton(s, canvas, "Other", {300, 600});
        // A label on the button does not take the hit; the press goes to the button through it.
        GameObject* label = UiNode(s, "Label", &ok->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        label->AddComponent<Image>();
    });
    ok->onClick.AddListener([&] { ++okClicks; });
    other->onClick.AddListener([&] { ++otherClicks; });
    f.Tap({300, 300});
    EXPECT_EQ(okClicks, 1);

    // Press on one, release on the other or on nothing: no click for either.
    f.Touch(0, {300, 300}, TouchPhase::Began);
    // The finger's touch has been cleared from the input by now, yet the press is kept until an
    // Ended arrives.
    EXPECT_TRUE(ok->isPressed());
    // A press that began on Ok ends over Other: Ok gets no click because the release is elsewhere,
    // and Other none because no press began there.
    f.Touch(0, {300, 600}, TouchPhase::Ended);
    f.Touch(0, {300, 600}, TouchPhase::Began);
    f.Touch(0, {900, 900}, TouchPhase::Ended);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(otherClicks, 0);
    EXPECT_FALSE(ok->isPressed());

    // Not clickable, or hidden: a tap does nothing, and a press turns void if it happens meanwhile.
    ok->interactable = false;
    // The count stays at 1 through this whole block, so neither the dead tap nor the broken press
    // may add to it.
    f.Tap({300, 300});
    ok->interactable = true;
    f.Touch(0, {300, 300}, TouchPhase::Began);
    // Hidden between press and release, the button loses its press, and the release at the same
    // point does not click.
    ok->gameObject().SetActive(false);
    f.Touch(0, {300, 300}, TouchPhase::Ended);
    f.Tap({300, 300});
    EXPECT_EQ(okClicks, 1);
    ok->gameObject().SetActive(true);

    // Two fingers at once, each with its own press; the mouse is pointer -1.
    f.app.input().touches = {Touch{3, {300, 300}, TouchPhase::Began}, Touch{7, {300, 600}, TouchPhase::Began}};
    f.app.Step(1.f / 60);
    // Finger 3 lifts while finger 7 only moves, so Ok is clicked and Other's press stays open
    // until its own Ended.
    f.app.input().touches = {Touch{3, {300, 300}, TouchPhase::Ended}, Touch{7, {300, 600}, TouchPhase::Moved}};
    f.app.Step(1.f / 60);
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(otherClicks, 0);
    f.app.input().touches = {Touch{7, {300, 600}, TouchPhase::Ended}};
    f.app.Step(1.f / 60);
    EXPECT_EQ(otherClicks, 1);
    f.app.input().touches.clear();

    // The mouse takes three frames: down and held, held alone, then up. The down and up flags are
    // cleared by hand, since each belongs to a single frame.
    Input& in = f.app.input();
    in.mousePosition = {300, 600};
    in.mouseDown = in.mouseHeld = true;
    f.app.Step(1.f / 60);
    in.mouseDown = false;
    f.app.Step(1.f / 60);
    in.mouseHeld = false;
    in.mouseUp = true;
    f.app.Step(1.f / 60);
    in.mouseUp = false;
    EXPECT_EQ(otherClicks, 2);
}

TEST(UiInput, PointerOverInterfaceIsAskedPerPointer) {
    UiFixture f;
    f.app.LoadScene([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        MakeButton(s, canvas, "Ok", {300, 300});
        // Stretched over the whole canvas and later than the button; if it took pointers, each of
        // them would count as being over the interface.
        GameObject* glass = UiNode(s, "Glass", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        glass->AddComponent<Image>()->SetRaycastTarget(false);
    });
    UiSystem* ui = f.app.ui();
    Input& in = f.app.input();
    // The input is set without running a frame, so the questions below must be answered from the
    // positions as they stand now.
    in.touches = {Touch{2, {300, 300}, TouchPhase::Began}, Touch{4, {700, 1200}, TouchPhase::Began}};
    in.mousePosition = {700, 1200};
    // Finger 2 lies on the button and finger 4 far above it, so the answer has to be found by
    // finger id and not by place in the list.
    EXPECT_TRUE(ui->IsPointerOverGameObject(2));
    EXPECT_FALSE(ui->IsPointerOverGameObject(4));
    EXPECT_FALSE(ui->IsPointerOverGameObject(9));  // no such finger
    EXPECT_FALSE(ui->IsPointerOverGameObject(-1));
    in.mousePosition = {250, 280};
    // Only the mouse has moved, to a point inside the button, and the answer follows with no frame
    // run.
    EXPECT_TRUE(ui->IsPointerOverGameObject(-1));
}

TEST(UiControls, ToggleRaisesOnlyOnChangeAndSwapsItsPictures) {
    UiFixture f;
    Ref<Toggle> toggle;
    Ref<GameObject> onPic, offPic;
    std::vector<bool> changes;
    f.app.LoadScene([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        GameObject* o = UiNode(s, "Toggle", canvas, {0, 0}, {0, 0}, {300, 300}, {200, 100});
        o->AddComponent<Image>();
        toggle = o->AddComponent<Toggle>();
        onPic = UiNode(s, "On", o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        offPic = UiNode(s, "Off", o, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        toggle->onGraphic = onPic.get();
        toggle->offGraphic = offPic.get();
    });
    toggle->onValueChanged.AddListener([&](bool v) { changes.push_back(v); });
    // The toggle starts off, and its pictures must agree with that before anyone has touched it.
    EXPECT_FALSE(onPic->activeSelf());
    EXPECT_TRUE(offPic->activeSelf());
    // Sets the value it already has, which raises nothing.
    toggle->SetIsOn(false);
    // Changes the value without raising the event, yet the pictures must still swap.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(onPic->activeSelf());
    // The toggle was on, so the tap turns it off and raises false; the next line turns it on and
    // raises true. These are the only two entries expected.
    f.Tap({300, 300});
    toggle->SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    // This stops the player's tap, which leaves the toggle on.
    toggle->interactable = false;
    f.Tap({300, 300});
    EXPECT_TRUE(toggle->isOn());
}

TEST(UiControls, RemoveAllListenersKeepsTheScenesOwnAndCopiesKeepOnlyThose) {
    TestApp t;
    GameObject* tpl = t.app.templates().CreateObject("ButtonTemplate");
    tpl->AddComponent<Image>();
    Button* b = tpl->AddComponent<Button>();
    int persistent = 0, runtime = 0;
    // Both lambdas hold the test's counters by reference, so a listener that is carried over to a
    // copy would count in the same variables.
    b->onClick.AddPersistentListener([&] { ++persistent; });
    b->onClick.AddListener([&] { ++runtime; });
    GameObject* copy = t.app.scene().Instantiate(*tpl);
    Button* cb = copy->GetComponent<Button>();
    // Instantiating takes over the persistent listener and drops the one added at run time.
    EXPECT_EQ(cb->onClick.PersistentCount(), 1u);
    EXPECT_EQ(cb->onClick.ListenerCount(), 0u);
    cb->onClick.AddListener([&] { runtime += 10; });
    // Removes the listener that adds 10 but must leave the persistent one in place.
    cb->onClick.RemoveAllListeners();
    cb->onClick.AddListener([&] { runtime += 100; });
    EXPECT_TRUE(cb->Press());
    EXPECT_EQ(persistent, 1);
    // Exactly 100 shows that neither the template's listener, which would make it 101, nor the
    // removed one, which would make it 110, has run.
    EXPECT_EQ(runtime, 100);
    cb->interactable = false;
    // Press reports whether it clicked, so a button that is not interactable answers false.
    EXPECT_FALSE(cb->Press());
}

TEST(UiDraw, ElementsComeBackToFrontWithTheirData) {
    // Half the reference size, so the canvas scale is 0.5 and an item left in canvas units would
    // show up as a wrong number.
    UiFixture f(ScreenOf(540, 960));
    Ref<Button> button;
    f.app.LoadScene([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        GameObject* panel = UiNode(s, "Panel", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* img = panel->AddComponent<Image>();
        img->color = Color{0.1f, 0.2f, 0.3f, 1};
        img->type = ImageType::Sliced;
        img->pixelsPerUnit = 2;
        button = MakeButton(s, panel, "Buy", {300, 300});
        button->interactable = false;
        GameObject* label = UiNode(s, "Price", &button->gameObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        auto* text = label->AddComponent<Text>();
        text->text = "600";
        text->fontSize = 48;
        text->bold = true;
        // Empty text, a picture with zero alpha and an inactive object are the cases the walk must
        // leave out.
        auto* empty = UiNode(s, "Empty", panel, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Text>();
        empty->text = "";
        auto* clear = UiNode(s, "Clear", panel, {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>();
        clear->color.a = 0;
        GameObject* off = UiNode(s, "Off", canvas, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        off->AddComponent<Image>();
        off->SetActive(false);
        auto* bar = UiNode(s, "Bar", canvas, {0, 0}, {1, 0}, {0, 50}, {0, 20})->AddComponent<Image>();
        bar->type = ImageType::Filled;
        bar->fillAmount = 0.4f;
    });
    std::vector<std::string> names;
    std::vector<UiDrawItem> items;
    // The items are copied out because they are examined after the walk has ended.
    ForEachUiElement(f.app.scene(), [&](const UiDrawItem& item) {
        names.push_back(item.node->name());
        items.push_back(item);
    });
    // Parents come before their children and earlier siblings before later ones. An ASSERT, as the
    // items are then read by index.
    ASSERT_EQ(names, (std::vector<std::string>{"Panel", "Buy", "Price", "Bar"}));
    // The canvas scale of 0.5 divided by the 2 pixels per unit.
    EXPECT_NEAR(items[0].borderScale, 0.25f, 1e-6);
    EXPECT_EQ(items[0].imageType, ImageType::Sliced);
    // The unclickable button's picture carries its disabled tint.
    EXPECT_NEAR(items[1].color.r, button->colors.disabledColor.r, 1e-6);
    // The centre at 300 units lands on pixel 150 and the size halves to 100 x 50, which gives the
    // corner (100, 125).
    ExpectRect(items[1].rect, 100, 125, 100, 50);
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[2].text, "600");
    // The font size scales with the canvas too: 48 x 0.5.
    EXPECT_NEAR(items[2].fontSize, 24, 1e-4);
    EXPECT_TRUE(items[2].bold);
    EXPECT_NEAR(items[3].fillAmount, 0.4f, 1e-6);
    EXPECT_EQ(items[3].imageType, ImageType::Filled);
}

// Pictures are painted only for an app that draws; a headless one gets each picture's name and size,
// whichever kind of app came first in the process.
TEST(UiPictures, PaintedOnlyForAppsThatDraw) {
    AppOptions drawing = TestApp::Defaults();
    drawing.headless = false;
    // Both apps live at once and the headless one registers first, so sprites it made without
    // pixels must not be handed to the drawing app.
    TestApp headless, windowed(AppServices{}, drawing);
    RegisterSprites(headless.app);
    RegisterSprites(windowed.app);
    for (const std::string& name : SpriteNames()) {
        SCOPED_TRACE(name);
        SpriteRef bare = headless.app.FindSprite(name), painted = windowed.app.FindSprite(name);
        ASSERT_TRUE(bare && painted);
        EXPECT_EQ(bare->width, painted->width);
        EXPECT_EQ(bare->height, painted->height);
        EXPECT_TRUE(bare->rgba.empty());
        // Four bytes to a pixel. The cast comes first so that the whole product is worked out in
        // size_t.
        EXPECT_EQ(painted->rgba.size(), size_t(painted->width) * painted->height * 4);
        // One byte that is not zero is enough to tell a painted picture from a buffer that was
        // only allocated.
        EXPECT_TRUE(std::any_of(painted->rgba.begin(), painted->rgba.end(), [](uint8_t b) { return b != 0; }));
    }
}

// Painting passes over tiles far outside each shape; every picture comes out as painted pixel by pixel.
TEST(UiPictures, TheQuickPainterPaintsEveryPixelAsThePlainOne) {
    AppOptions drawing = TestApp::Defaults();
    drawing.headless = false;
    TestApp windowed(AppServices{}, drawing);
    RegisterSprites(windowed.app);
    for (const SpriteRef& plain : PaintEveryPixel()) {
        SCOPED_TRACE(plain->name);
        SpriteRef quick = windowed.app.FindSprite(plain->name);
        ASSERT_TRUE(quick);
        // Compared inside EXPECT_TRUE so that a failure does not print long lists of bytes; the
        // trace above names the picture.
        EXPECT_TRUE(quick->rgba == plain->rgba);
    }
}

// Lazy pictures have their names and sizes at once, and when first drawn (or painted ahead, one at a
// time) the very pixels an eager app gets.
TEST(UiPictures, LazyPicturesArePaintedWhenFirstDrawnOrAheadOneAtATime) {
    AppOptions eager = TestApp::Defaults(), lazy = TestApp::Defaults();
    eager.headless = lazy.headless = false;
    lazy.lazyPictures = true;
    TestApp painted(AppServices{}, eager), later(AppServices{}, lazy);
    RegisterSprites(painted.app);
    RegisterSprites(later.app);
    const std::vector<std::string>& names = SpriteNames();
    SpriteRef first = later.app.FindSprite(names[0]);
    ASSERT_TRUE(first);
    // Must be checked before Pixels() is called, as that call does the painting.
    EXPECT_TRUE(first->rgba.empty());
    EXPECT_EQ(first->Pixels(), painted.app.FindSprite(names[0])->rgba);
    size_t ahead = 0;
    while (PaintNextPicture(later.app)) ++ahead;
    // The first picture was painted by Pixels() above, so the loop must find all the others and
    // not count that one again.
    EXPECT_EQ(ahead, names.size() - 1);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        SpriteRef s = later.app.FindSprite(name), p = painted.app.FindSprite(name);
        EXPECT_EQ(s->width, p->width);
        EXPECT_EQ(s->height, p->height);
        // The border is a plain array of four floats; copying it into vectors compares the values
        // instead of the addresses.
        EXPECT_EQ(std::vector<float>(s->border, s->border + 4), std::vector<float>(p->border, p->border + 4));
        // Once painted, a sprite no longer holds its paint function, so nothing is left to paint a
        // second time.
        EXPECT_FALSE(s->paint);
        EXPECT_EQ(s->rgba, p->rgba);
    }
}

// A layout places only what was marked since the last one; whatever changed, it must leave every
// rectangle and every hit as a layout of the whole interface does.
TEST(UiLayout, APassOverWhatChangedEndsAsAFullOne) {
    UiFixture f;
    Ref<GameObject> panel, holder, badge, window, claim, cover, bar, shelf, item, tray;
    Ref<Button> ok;
    Ref<Slider> slider;
    f.app.LoadScene([&](Scene& s) {
        GameObject* canvas = MakeCanvas(s);
        panel = UiNode(s, "Panel", canvas, {0, 0}, {0, 0}, {400, 600}, {600, 600});
        holder = s.CreateObject("Holder", panel.get());  // no rectangle: fills the panel
        ok = MakeButton(s, holder.get(), "Ok", {300, 300});
        UiNode(s, "Caption", &ok->gameObject(), {0, 0}, {1, 1}, {10, 0}, {-20, 0})->AddComponent<Text>();
        badge = UiNode(s, "Badge", panel.get(), {1, 1}, {1, 1}, {0, 0}, {120, 120});
        badge->AddComponent<Image>();
        // Stretched less 200 and 800 units, that is 880 x 1120 on the default screen. It is closed
        // before the first layout, so opening it later has to place it and its button for the
        // first time.
        window = UiNode(s, "Window", canvas, {0, 0}, {1, 1}, {0, 0}, {-200, -800});
        claim = &MakeButton(s, window.get(), "Claim", {300, 200})->gameObject();
        window->SetActive(false);
        // Covers x from 250 to 450 and y from 450 to 650, over part of the Ok button at 300 to 500
        // and 550 to 650. Changing the order of the two therefore changes what is hit there.
        cover = UiNode(s, "Cover", canvas, {0, 0}, {0, 0}, {350, 550}, {200, 200});
        cover->AddComponent<Image>();
        bar = UiNode(s, "Bar", canvas, {0, 0}, {0, 0}, {540, 1500}, {800, 60});
        slider = bar->AddComponent<Slider>();
        GameObject* fill = UiNode(s, "Fill", bar.get(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        fill->AddComponent<Image>();
        slider->fillRect = fill->GetComponent<RectTransform>();
        // Nothing on them takes a pointer at first.
        shelf = UiNode(s, "Shelf", canvas, {0, 0}, {0, 0}, {800, 300}, {300, 300});
        item = UiNode(s, "Item", shelf.get(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
        item->AddComponent<Image>();
        // The shelf starts with nothing to hit below it; the change that turns this on does so
        // while the shelf itself is hidden.
        item->SetActive(false);
        tray = UiNode(s, "Tray", canvas, {0, 0}, {0, 0}, {800, 800}, {300, 300});
        // The node is active but its picture is disabled, the other way in which a node can start
        // with nothing to hit.
        tray->AddComponent<Image>()->SetEnabled(false);
    });
    Scene& s = f.app.scene();
    // A complete layout to start from, so that the first change is already met by a partial one.
    LayoutUi(s);
    // The order matters: the changes run on one scene and pile up, so later ones build on earlier
    // ones, such as hiding the holder and then showing it again.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the panel moves",
         [&] {
             // Only the panel is changed, but everything placed below it has to move along.
             panel->GetComponent<RectTransform>()->SetAnchoredPosition({450, 650});
         }},
        {"a node without a rectangle scales",
         [&] {
             holder->SetLocalScale({0.8f, 1.2f, 1});
         }},
        {"a node moves by its position",
         [&] {
             badge->SetLocalPosition({-30, 10, 0});
         }},
        {"a button's parent hides", [&] { holder->SetActive(false); }},
        {"and shows again", [&] { holder->SetActive(true); }},
        {"a window opens for the first time", [&] { window->SetActive(true); }},
        {"its button moves while it is closed",
         [&] {
             window->SetActive(false);
             // Moved while its window is closed: the change must not be lost when the window opens
             // again.
             claim->GetComponent<RectTransform>()->SetAnchoredPosition({700, 1000});
             window->SetActive(true);
         }},
        {"a node comes back with a picture switched on below it",
         [&] {
             shelf->SetActive(false);
             item->SetActive(true);
             shelf->SetActive(true);
         }},
        {"a node comes back with its picture enabled",
         [&] {
             tray->SetActive(false);
             tray->GetComponent<Image>()->SetEnabled(true);
             tray->SetActive(true);
         }},
        {"the cover goes behind the panel", [&] { cover->SetSiblingIndex(0); }},
        {"the button changes parents", [&] { ok->gameObject().SetParent(badge.get(), false); }},
        {"a bare node gets a picture", [&] { bar->AddComponent<Image>(); }},
        {"a picture stops taking pointers", [&] { badge->GetComponent<Image>()->SetRaycastTarget(false); }},
        {"a picture is switched off", [&] { cover->GetComponent<Image>()->SetEnabled(false); }},
        {"and on again", [&] { cover->GetComponent<Image>()->SetEnabled(true); }},
        {"a picture is destroyed", [&] { s.Destroy(bar->GetComponent<Image>()); }},
        {"the slider fills", [&] { slider->SetValue(0.3f); }},
        {"a node is created under the panel",
         [&] {
             // A node that has never been through a layout, added below a panel that is already
             // placed.
             MakeButton(s, panel.get(), "Late", {100, 100});
         }},
        {"the screen turns",
         [&] {
             f.app.screen().width = 1920;
             // The canvas scale goes from 1 to 0.5625, so this one change affects every rectangle
             // in the scene.
             f.app.screen().height = 1080;
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // Compared after each change and not just at the end, so a failure points to the change
        // named in the trace and a later change cannot hide it.
        ExpectLayoutAsAFullOne(s);
    }
}

// A pressed control shrinks while it can be pressed; the game may switch that in the middle of a press.
TEST(UiLayout, APressAndItsEndPlaceTheControlAgain) {
    UiFixture f;
    Ref<Button> ok;
    f.app.LoadScene([&](Scene& s) { ok = MakeButton(s, MakeCanvas(s), "Ok", {300, 300}); });
    Scene& s = f.app.scene();
    // Worked out on demand before any press, as the width to return to.
    const Rect rest = ok->gameObject().GetComponent<RectTransform>()->ComputeScreenRect();
    auto width = [&] {
        // Without this the rectangle read below could still be the one from before the last change
        // of state.
        LayoutUi(s);
        return ok->gameObject().GetComponent<RectTransform>()->screenRect().width;
    };
    f.Touch(0, {300, 300}, TouchPhase::Began);
    EXPECT_FLOAT_EQ(width(), rest.width * ok->pressedScale);
    // Switched off while the finger stays down: after a frame the control is back at full width.
    ok->interactable = false;
    f.Touch(0, {300, 300}, TouchPhase::Stationary);
    EXPECT_FLOAT_EQ(width(), rest.width);
    // The same finger has not lifted, so the press still stands and the control shrinks again
    // without a new Began.
    ok->interactable = true;
    f.Touch(0, {300, 300}, TouchPhase::Stationary);
    EXPECT_FLOAT_EQ(width(), rest.width * ok->pressedScale);
    f.Touch(0, {300, 300}, TouchPhase::Ended);
    // The release puts the control back to the width it had at rest.
    EXPECT_FLOAT_EQ(width(), rest.width);
}
