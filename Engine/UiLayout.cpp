#include <algorithm>
#include <climits>
#include <utility>

#include "Engine/App.h"
#include "Engine/UI.h"

namespace {
struct Frame {
    Rect rect;
    float k = 1;  // pixels per canvas unit
};
}  // namespace

struct UiLayoutAccess {
    using Marks = GameObject::LayoutMarks;
    static void Set(RectTransform& rt, const Rect& r, float k) {
        rt.rect_ = r;
        rt.pixelScale_ = k;
    }
    static Frame FrameOf(const RectTransform& rt) { return {rt.rect_, rt.pixelScale_}; }
    static std::vector<Canvas::Target>& Targets(Canvas& c) { return c.targets_; }
    static Marks& MarksOf(GameObject& o) { return o.layout_; }
    static size_t& Slot(Graphic& g) { return g.targetSlot_; }
    static bool TakeTargetsStale(Scene& s) { return std::exchange(s.layoutTargetsStale_, false); }
    // Notes the canvas's screen rectangle and scale; true when they differ from the last pass's.
    static bool Resized(Canvas& c, const Rect& r, float k) {
        const bool same = c.laidOutScale_ == k && c.laidOutRect_.x == r.x && c.laidOutRect_.y == r.y &&
                          c.laidOutRect_.width == r.width && c.laidOutRect_.height == r.height;
        c.laidOutRect_ = r;
        c.laidOutScale_ = k;
        return !same;
    }
};

namespace {

// The pressed control shrinks about its centre, a small sign that the press was seen.
float PressScale(const GameObject& node) {
    // A pressed control that is not interactable keeps its full size. The factor joins the node's
    // own scale in PlaceNode, so the children shrink along with it.
    for (const auto& c : node.components())
        if (auto* s = ComponentCast<Selectable>(c.get()))
            if (s->IsAlive() && s->isPressed() && s->IsInteractable()) return s->pressedScale;
    return 1;
}

Frame PlaceNode(const GameObject& node, const RectTransform* rt, const Frame& parent) {
    const float press = PressScale(node);
    const float sx = node.localScale().x * press;
    const float sy = node.localScale().y * press;
    const Vec2 offset{node.localPosition().x, node.localPosition().y};
    Frame f;
    if (!rt) {
        // Without a rectangle a node fills its parent; its own scale and offset still apply.
        Vec2 c = parent.rect.center();
        f.rect.width = parent.rect.width * sx;
        f.rect.height = parent.rect.height * sy;
        f.rect.x = c.x + offset.x * parent.k - f.rect.width * 0.5f;
        f.rect.y = c.y + offset.y * parent.k - f.rect.height * 0.5f;
        f.k = parent.k * sx;
        return f;
    }
    const Rect& p = parent.rect;
    const float aMinX = p.x + rt->anchorMin().x * p.width, aMaxX = p.x + rt->anchorMax().x * p.width;
    const float aMinY = p.y + rt->anchorMin().y * p.height, aMaxY = p.y + rt->anchorMax().y * p.height;
    const float w = (aMaxX - aMinX) + rt->sizeDelta().x * parent.k;
    const float h = (aMaxY - aMinY) + rt->sizeDelta().y * parent.k;
    const float pivotX = aMinX + (aMaxX - aMinX) * rt->pivot().x + (rt->anchoredPosition().x + offset.x) * parent.k;
    const float pivotY = aMinY + (aMaxY - aMinY) * rt->pivot().y + (rt->anchoredPosition().y + offset.y) * parent.k;
    f.rect.width = w * sx;
    f.rect.height = h * sy;
    f.rect.x = pivotX - f.rect.width * rt->pivot().x;
    f.rect.y = pivotY - f.rect.height * rt->pivot().y;
    f.k = parent.k * sx;
    return f;
}

Frame CanvasFrame(const Canvas& canvas) {
    const Screen& screen = canvas.app().screen();
    Frame f;
    f.rect = Rect{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    f.k = canvas.scaleFactor();
    return f;
}

Canvas* CanvasOf(const GameObject& root) {
    Canvas* c = root.GetComponent<Canvas>();
    return c && c->enabled() ? c : nullptr;
}

// Calls f(canvas) for every active root canvas, by sorting order, then by root order. Canvases are
// few, so a repeated scan beats sorting into a list that would have to be allocated.
template <class F>
void ForEachCanvas(Scene& scene, F&& f) {
    const auto& roots = scene.roots();
    // The game has one: then a single look over the roots does.
    Canvas* only = nullptr;
    size_t count = 0;
    for (GameObject* root : roots)
        if (root->activeSelf())
            if (Canvas* c = CanvasOf(*root)) {
                only = c;
                ++count;
            }
    if (count <= 1) {
        if (only) f(*only);
        return;
    }
    int lastOrder = INT_MIN;
    size_t lastIndex = 0;
    bool first = true;
    for (;;) {
        Canvas* best = nullptr;
        size_t bestIndex = 0;
        for (size_t i = 0; i < roots.size(); ++i) {
            if (!roots[i]->activeSelf()) continue;
            Canvas* c = CanvasOf(*roots[i]);
            if (!c) continue;
            const bool after = first || c->sortingOrder > lastOrder || (c->sortingOrder == lastOrder && i > lastIndex);
            if (!after) continue;
            if (!best || c->sortingOrder < best->sortingOrder) {
                best = c;
                bestIndex = i;
            }
        }
        if (!best) return;
        f(*best);
        first = false;
        lastOrder = best->sortingOrder;
        lastIndex = bestIndex;
    }
}

using Marks = UiLayoutAccess::Marks;

struct NoVisit {
    void operator()(GameObject&, const Frame&) const {}
};

// One canvas's pass: either everything, listing its raycast targets anew, or only what the hit tests
// need: the nodes marked changed, and the dirty ones with raycast targets below them, moving the
// listed targets' rectangles. The others stay dirty until drawn or asked for (screenRect). A pass of
// the dirty parts that meets a target the list lacks (switched on for the first time, say) is missed
// and must be followed by a full one, which puts it in its place in the drawing order.
class CanvasPass {
public:
    CanvasPass(Canvas& canvas, bool full) : targets_(UiLayoutAccess::Targets(canvas)), full_(full) {
        if (full_) targets_.clear();
    }
    bool missed() const { return missed_; }

    template <class F>
    void Run(GameObject& root, const Frame& frame, F& f) {
        Marks& m = UiLayoutAccess::MarksOf(root);
        if (!full_) {
            m.dirtyBelow = false;
            for (GameObject* child : root.children()) Refresh(*child, frame);
            return;
        }
        if (RectTransform* rt = root.GetComponent<RectTransform>()) UiLayoutAccess::Set(*rt, frame.rect, frame.k);
        m.placed = true;
        m.dirty = m.changed = m.dirtyBelow = false;
        bool targets = NoteTargets(root, frame.rect);
        f(root, frame);
        for (GameObject* child : root.children()) targets |= Place(*child, frame, f);
        m.targets = targets;
    }

private:
    static bool Needed(const Marks& m) { return m.changed || m.targets || m.dirtyBelow; }

    // Places the node, and below it what the pass needs; true when a raycast target is among them.
    template <class F>
    bool Place(GameObject& node, const Frame& parent, F& f) {
        if (!node.activeSelf()) return false;
        RectTransform* rt = node.GetComponent<RectTransform>();
        const Frame frame = PlaceNode(node, rt, parent);
        if (rt) UiLayoutAccess::Set(*rt, frame.rect, frame.k);
        Marks& m = UiLayoutAccess::MarksOf(node);
        m.placed = true;
        m.dirty = m.changed = m.dirtyBelow = false;
        bool targets = NoteTargets(node, frame.rect);
        f(node, frame);
        for (GameObject* child : node.children()) {
            if (full_ || Needed(UiLayoutAccess::MarksOf(*child))) targets |= Place(*child, frame, f);
            else UiLayoutAccess::MarksOf(*child).dirty = true;
        }
        // A pass of the dirty parts only adds: a target gone stays listed until the next full pass.
        m.targets = full_ ? targets : m.targets || targets;
        return targets;
    }

    // What the pass needs below the node. A node on the way down has not changed, nor has any above
    // it, so its last rectangle is still right, and its children need it.
    void Refresh(GameObject& node, const Frame& parent) {
        Marks& m = UiLayoutAccess::MarksOf(node);
        if ((!m.dirty && !m.dirtyBelow) || !node.activeSelf()) return;
        NoVisit none;
        if (m.dirty) {
            if (Needed(m)) Place(node, parent, none);
            return;
        }
        m.dirtyBelow = false;
        const RectTransform* rt = node.GetComponent<RectTransform>();
        const Frame frame = rt ? UiLayoutAccess::FrameOf(*rt) : PlaceNode(node, nullptr, parent);
        for (GameObject* child : node.children()) Refresh(*child, frame);
    }

    bool NoteTargets(GameObject& node, const Rect& rect) {
        bool any = false;
        for (const auto& comp : node.components()) {
            auto* g = ComponentCast<Graphic>(comp.get());
            if (!g || !g->IsAlive() || !g->enabled() || !g->raycastTarget()) continue;
            any = true;
            size_t& slot = UiLayoutAccess::Slot(*g);
            if (full_) {
                slot = targets_.size();
                targets_.push_back({Ref<Graphic>(g), rect});
            } else if (slot < targets_.size() && targets_[slot].graphic.get() == g) {
                targets_[slot].rect = rect;
            } else {
                missed_ = true;
            }
        }
        return any;
    }

    std::vector<Canvas::Target>& targets_;
    bool full_;
    bool missed_ = false;
};

// Lays out one canvas: only its dirty parts, unless a full pass is asked for, the screen or the
// canvas's scale changed, or the canvas itself was marked.
template <class F>
void LayOutCanvas(Canvas& canvas, bool full, F& f) {
    GameObject& root = canvas.gameObject();
    const Frame frame = CanvasFrame(canvas);
    const Marks& m = UiLayoutAccess::MarksOf(root);
    full = UiLayoutAccess::Resized(canvas, frame.rect, frame.k) || full || m.dirty;
    if (!full && !m.dirtyBelow) return;
    CanvasPass pass(canvas, full);
    pass.Run(root, frame, f);
    if (pass.missed()) CanvasPass(canvas, true).Run(root, frame, f);
}

template <class F>
void WalkScene(Scene& scene, bool full, F&& f) {
    full = UiLayoutAccess::TakeTargetsStale(scene) || full;
    scene.MarkLayoutDone();
    ForEachCanvas(scene, [&](Canvas& canvas) { LayOutCanvas(canvas, full, f); });
}

// An empty or negative rectangle, as a stretched node gets in a parent smaller than its margins,
// cannot be hit.
bool HitRect(const Rect& r, Vec2 p) { return r.width > 0 && r.height > 0 && r.Contains(p); }

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The tint of the control whose picture this is, when the control sits on the same node.
Color TintFor(const GameObject& node, const Graphic& g) {
    // Comparing with graphic() matters when a node holds several graphics: only the control's own
    // picture is tinted, and the others are multiplied by white, which changes nothing.
    for (const auto& c : node.components())
        if (auto* s = ComponentCast<Selectable>(c.get()))
            if (s->IsAlive() && s->graphic() == &g) return s->CurrentTint();
    return Color{1, 1, 1, 1};
}

}  // namespace

float Canvas::scaleFactor() const {
    const Screen& screen = app().screen();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // The smaller ratio lets the whole reference area fit. A reference of 1080 x 1920 on a screen
    // of 540 x 1200 gives min(0.5, 0.625) = 0.5.
    return std::min(screen.width / referenceResolution.x, screen.height / referenceResolution.y);
}

void Canvas::ForceUpdateCanvases() {
    if (App* app = App::Current()) LayoutUi(app->scene());
}

void LayoutUi(Scene& scene) { WalkScene(scene, false, NoVisit{}); }

void MarkUiLayoutDirty(Scene& scene) {
    scene.MarkLayoutTargetsStale();
    scene.MarkLayoutStale();
}

const Rect& RectTransform::screenRect() const {
    if (scene().layoutStale()) LayoutUi(scene());
    // A rectangle the layout left for later.
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (UiLayoutAccess::MarksOf(*o).dirty) {
            const_cast<RectTransform*>(this)->ComputeScreenRect();
            break;
        }
    return rect_;
}

// Drawing visits every node anyway, so it lays everything out as it goes.
void ForEachUiElement(Scene& scene, const std::function<void(const UiDrawItem&)>& visit) {
    const float textScale = scene.app().screen().textScale();
    WalkScene(scene, true, [&](GameObject& node, const Frame& frame) {
        for (const auto& comp : node.components()) {
            Component* c = comp.get();
            if (!c->IsAlive() || !c->enabled()) continue;
            if (auto* image = ComponentCast<Image>(c)) {
                UiDrawItem item;
                item.kind = UiDrawItem::Kind::Image;
                item.node = &node;
                item.rect = frame.rect;
                item.color = Multiply(image->color, TintFor(node, *image));
                if (item.color.a <= 0) continue;
                item.pixelScale = frame.k;
                item.sprite = image->sprite.get();
                item.imageType = image->type;
                item.fillMethod = image->fillMethod;
                item.fillOrigin = image->fillOrigin;
                item.fillAmount = std::clamp(image->fillAmount, 0.f, 1.f);
                item.preserveAspect = image->preserveAspect;
                item.borderScale = image->pixelsPerUnit > 0 ? frame.k / image->pixelsPerUnit : frame.k;
                visit(item);
            } else if (auto* text = ComponentCast<Text>(c)) {
                if (text->text.empty()) continue;
                UiDrawItem item;
                item.kind = UiDrawItem::Kind::Text;
                item.node = &node;
                item.rect = frame.rect;
                item.color = text->color;
                if (item.color.a <= 0) continue;
                item.pixelScale = frame.k;
                item.text = text->text;
                item.fontSize = text->fontSize * frame.k * textScale;
                item.alignment = text->alignment;
                item.bold = text->bold;
                item.wrap = text->wrap;
                item.shadowColor = text->shadowColor;
                item.shadowOffset = text->shadowOffset * frame.k;
                visit(item);
            }
        }
    });
}

// The front-most canvas's front-most target wins, as the last of them in drawing order.
Graphic* RaycastUi(Scene& scene, Vec2 point) {
    if (!scene.layoutCurrent()) LayoutUi(scene);
    Graphic* hit = nullptr;
    ForEachCanvas(scene, [&](Canvas& canvas) {
        const std::vector<Canvas::Target>& targets = UiLayoutAccess::Targets(canvas);
        for (size_t i = targets.size(); i-- > 0;) {
            if (!HitRect(targets[i].rect, point)) continue;
            Graphic* g = targets[i].graphic.get();
            if (g && g->enabled() && g->raycastTarget() && g->gameObject().activeInHierarchy()) {
                hit = g;
                return;
            }
        }
    });
    return hit;
}

// A hit on a label or icon belongs to the nearest enabled control above it. Whether that control
// is interactable is left to the caller.
Selectable* SelectableFor(Graphic* graphic) {
    if (!graphic) return nullptr;
    for (GameObject* o = &graphic->gameObject(); o; o = o->parent()) {
        Selectable* s = o->GetComponent<Selectable>();
        if (s && s->enabled()) return s;
    }
    return nullptr;
}

namespace {
// The node's frame, worked out from the canvas down; false when no enabled canvas is at the top.
bool ChainFrame(GameObject& node, Frame& frame) {
    GameObject* parent = node.parent();
    RectTransform* rt = node.GetComponent<RectTransform>();
    if (!parent) {
        Canvas* canvas = CanvasOf(node);
        if (!canvas) return false;
        frame = CanvasFrame(*canvas);
    } else {
        Frame above;
        if (!ChainFrame(*parent, above)) return false;
        frame = PlaceNode(node, rt, above);
    }
    if (rt) UiLayoutAccess::Set(*rt, frame.rect, frame.k);
    return true;
}
}  // namespace

Rect RectTransform::ComputeScreenRect() {
    Frame frame;
    ChainFrame(gameObject(), frame);
    return rect_;
}
