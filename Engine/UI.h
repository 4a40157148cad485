#pragma once
// The interface layer: rectangles anchored inside a canvas that covers the screen, pictures, labels,
// buttons, switches and a slider. Everything here is plain data that the renderer reads through
// ForEachUiElement; the UiSystem (Engine/UiSystemImpl) turns pointers into clicks.
//
// Coordinates: screen pixels with the origin at the bottom left and y up; anchors run 0..1 from left
// to right and from bottom to top of the parent rectangle; offsets and sizes are canvas units, which
// the canvas scales to pixels.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Mesh.h"
#include "Engine/Scene.h"

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// The placement of an interface node inside its parent's rectangle. A node without one fills its
// parent.
// Every change goes through a setter, so the layout places again only what changed.
class RectTransform final : public Component {
public:
    const Vec2& anchorMin() const { return anchorMin_; }
    const Vec2& anchorMax() const { return anchorMax_; }
    // The pivot's offset from the anchors' reference point, canvas units.
    const Vec2& anchoredPosition() const { return anchoredPosition_; }
    // The size beyond the anchors' span, canvas units.
    const Vec2& sizeDelta() const { return sizeDelta_; }
    const Vec2& pivot() const { return pivot_; }

    void SetAnchorMin(Vec2 v) { Change(anchorMin_, v); }
    void SetAnchorMax(Vec2 v) { Change(anchorMax_, v); }
    void SetAnchors(Vec2 min, Vec2 max) {
        Change(anchorMin_, min);
        Change(anchorMax_, max);
    }
    void SetAnchoredPosition(Vec2 v) { Change(anchoredPosition_, v); }
    void SetSizeDelta(Vec2 v) { Change(sizeDelta_, v); }
    void SetPivot(Vec2 v) { Change(pivot_, v); }
    // Anchored at one point with a fixed size.
    void Place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
    // Stretched over the parent with insets from its edges (canvas units).
    void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

    // The rectangle in screen pixels as of the last layout (ForEachUiElement, the hit tests,
    // Canvas::ForceUpdateCanvases). The frame's own layout waits until a rectangle or a hit is asked
    // for; a rectangle that a layout left for later (nothing below it takes a pointer) is worked out
    // when asked for.
    const Rect& screenRect() const;
    // Pixels per canvas unit at this node, its own scale included.
    float pixelScale() const { return pixelScale_; }
    // Lays out the chain from the canvas down to this node now and returns the result.
    Rect ComputeScreenRect();

private:
    friend struct UiLayoutAccess;
    void Change(Vec2& field, Vec2 v) {
        if (field.x == v.x && field.y == v.y) return;
        field = v;
        gameObject().MarkLayoutDirty();
    }
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 anchoredPosition_;
    Vec2 sizeDelta_{100, 100};
    Vec2 pivot_{0.5f, 0.5f};
    Rect rect_;
    float pixelScale_ = 1;
};

// The root of an interface: covers the screen and scales the reference resolution to it, by the
// smaller of the two factors, so a layout made for 1080 x 1920 fits any screen.
class Graphic;

class Canvas final : public Component {
public:
    Vec2 referenceResolution{1080, 1920};
    int sortingOrder = 0;  // higher canvases are drawn above and hit first

    Canvas() = default;
    Canvas(const Canvas& o) : Component(o), referenceResolution(o.referenceResolution), sortingOrder(o.sortingOrder) {}

    float scaleFactor() const;
    // Lays out every canvas of the running app now.
    static void ForceUpdateCanvases();

    // What can take a pointer below it, back to front, with its rectangle, as the last layout left
    // them: a hit test looks through it while the layout is current (Scene::layoutCurrent). A target
    // switched off or destroyed since stays listed until the next full pass, and is passed over.
    struct Target {
        Ref<Graphic> graphic;
        Rect rect;
    };

private:
    friend struct UiLayoutAccess;
    std::vector<Target> targets_;
    // The screen rectangle and scale of the last pass; another one places everything again.
    Rect laidOutRect_;
    float laidOutScale_ = 0;
};

// A listener list as the interface controls use it: the scene's own listeners survive
// RemoveAllListeners, which removes only the ones the game added at run time. Copies (templates) keep
// the scene's listeners only.
template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;
    UiEvent() = default;
    UiEvent(const UiEvent& o) : persistent_(o.persistent_) {}
    UiEvent& operator=(const UiEvent& o) {
        persistent_ = o.persistent_;
        runtime_.clear();
        return *this;
    }

    void AddListener(Listener l) { runtime_.push_back(std::move(l)); }
    void AddPersistentListener(Listener l) { persistent_.push_back(std::move(l)); }
    void RemoveAllListeners() { runtime_.clear(); }
    size_t ListenerCount() const { return runtime_.size(); }
    size_t PersistentCount() const { return persistent_.size(); }

    // The scene's listeners first, then the game's; a listener may change the lists while it runs.
    void Invoke(Args... args) {
        InvokeListeners<Args...>(persistent_, args...);
        InvokeListeners<Args...>(runtime_, args...);
    }

private:
    std::vector<Listener> persistent_;
    std::vector<Listener> runtime_;
};

// Anything drawn: a picture or a label.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};

    // Takes part in hit tests; a transparent one still blocks.
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool on) {
        if (raycastTarget_ == on) return;
        raycastTarget_ = on;
        gameObject().MarkLayoutDirty();
    }

    // No-ops in our layer: geometry is made when drawn. The game calls them to have new content
    // laid out within the frame.
    void SetAllDirty() { ++dirtyCount_; }
    int dirtyCount() const { return dirtyCount_; }

protected:
    bool raycastTarget_ = true;

private:
    friend struct UiLayoutAccess;
    int dirtyCount_ = 0;
    size_t targetSlot_ = 0;  // its place in its canvas's targets, when listed there
};

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, clockwise
    float fillAmount = 1;
    bool preserveAspect = false;
    // Sprite pixels per canvas unit for the unscaled border of a sliced picture.
    float pixelsPerUnit = 1;
};

// The nine standard alignments of a label inside its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Graphic {
public:
    Text() { raycastTarget_ = false; }

    std::string text;
    float fontSize = 40;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = false;  // a line too long for the box breaks at its spaces (before any shrinking)
    // A drop shadow below and to the right, in canvas units; alpha 0 for none.
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{3, -4};

    // Rebuilds the label's geometry at once. Ours is made when drawn, so this only counts.
    void ForceMeshUpdate() { ++rebuildCount_; }
    int rebuildCount() const { return rebuildCount_; }

private:
    int rebuildCount_ = 0;
};

// What a control looks like in each state: multiplied into its target graphic's colour.
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.82f, 0.82f, 0.82f, 1};
    Color disabledColor{0.75f, 0.75f, 0.75f, 1};
};

// A control that pointers can press.
class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the picture that is hit and tinted; the own Image when not set
    ColorBlock colors;
    float pressedScale = 0.94f;  // the pressed control shrinks a little about its centre

    Selectable() = default;
    Selectable(const Selectable& o)
        : Component(o),
          interactable(o.interactable),
          targetGraphic(o.targetGraphic),
          colors(o.colors),
          pressedScale(o.pressedScale) {}

    // Clickable now: interactable, enabled and on screen.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return pressCount_ > 0; }
    Graphic* graphic() const;
    // The tint the state gives the target graphic now.
    Color CurrentTint() const;

    // The UiSystem tells a control when a pointer presses it and when that press ends. A press
    // scales the control, so a change of it lays the control out again.
    virtual void OnPointerDown() {
        if (pressCount_++ == 0) gameObject().MarkLayoutDirty();
    }
    virtual void OnPointerUp() {
        if (pressCount_ > 0 && --pressCount_ == 0) gameObject().MarkLayoutDirty();
    }
    // A press and a release over the control.
    virtual void OnPointerClick() {}
    // A pointer came down on the control while it could not be pressed (it may say no).
    virtual void OnPointerRefused() {}

    void OnDisable() override {
        if (pressCount_ > 0) gameObject().MarkLayoutDirty();
        pressCount_ = 0;
    }

private:
    int pressCount_ = 0;
};

class Button : public Selectable {
public:
    UiEvent<> onClick;

    // The button's picture: its target graphic as an Image.
    Image* image() const;
    // A click, as a pointer gives it: only while clickable. False when nothing happened.
    bool Press();
    void OnPointerClick() override { Press(); }
    // Presses while not clickable: the game may show that it said no.
    UiEvent<> onRefused;
    void OnPointerRefused() override { onRefused.Invoke(); }
};

// A switch. `onGraphic` is shown while it is on, `offGraphic` while it is off.
class Toggle : public Selectable {
public:
    UiEvent<bool> onValueChanged;
    Ref<GameObject> onGraphic;
    Ref<GameObject> offGraphic;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the state changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    void OnPointerClick() override {
        if (IsInteractable()) SetIsOn(!isOn_);
    }
    void Awake() override { SyncGraphics(); }

private:
    void SyncGraphics();
    bool isOn_ = false;
};

// A bar from 0 to 1: the fill rectangle's right anchor follows the value.
class Slider : public Component {
public:
    Ref<RectTransform> fillRect;

    float value() const { return value_; }
    void SetValue(float v);

private:
    float value_ = 0;
};

// One visible picture or label, as the renderer needs it, in draw order (back to front).
struct UiDrawItem {
    enum class Kind { Image, Text } kind = Kind::Image;
    const GameObject* node = nullptr;
    Rect rect;             // screen pixels, origin bottom left
    Color color;           // the graphic's colour times its control's tint
    float pixelScale = 1;  // pixels per canvas unit at the node
    // Image
    const Sprite* sprite = nullptr;  // null: a plain rectangle of `color`
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool preserveAspect = false;
    float borderScale = 1;  // screen pixels per sprite pixel of a sliced border
    // Text
    std::string_view text;
    float fontSize = 0;  // pixels
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool wrap = false;
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset;  // pixels
};

// Lays out every canvas of the scene for its app's screen and hands each visible element to `visit`,
// canvases by sorting order, each in pre-order (a parent before its children, children in order).
// Allocates nothing.
void ForEachUiElement(Scene& scene, const std::function<void(const UiDrawItem&)>& visit);
// Lays out every canvas of the scene, drawing nothing: only what changed since the last layout.
void LayoutUi(Scene& scene);
// Has the next layout place the whole interface again, for a change that reaches every node.
void MarkUiLayoutDirty(Scene& scene);

// Hit test at a screen point: the front-most active raycast target, or null. Laid out first unless the
// layout is current; a raycast target switched since takes part from the next layout.
Graphic* RaycastUi(Scene& scene, Vec2 screenPoint);
// The control that a hit on `graphic` presses: the nearest enabled Selectable on its node or above.
Selectable* SelectableFor(Graphic* graphic);
