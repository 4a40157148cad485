#include <algorithm>
#include <climits>

#include "Engine/App.h"
#include "Engine/UI.h"

struct UiLayoutAccess {
    static void Set(RectTransform& rt, const Rect& r, float k) {
        rt.rect_ = r;
        rt.pixelScale_ = k;
    }
    static std::vector<Canvas::Target>& Targets(Canvas& c) { return c.targets_; }
};

namespace {

struct Frame {
    Rect rect;
    float k = 1;  // pixels per canvas unit
};

// The pressed control shrinks about its centre, a small sign that the press was seen.
float PressScale(const GameObject& node) {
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
    const float aMinX = p.x + rt->anchorMin.x * p.width, aMaxX = p.x + rt->anchorMax.x * p.width;
    const float aMinY = p.y + rt->anchorMin.y * p.height, aMaxY = p.y + rt->anchorMax.y * p.height;
    const float w = (aMaxX - aMinX) + rt->sizeDelta.x * parent.k;
    const float h = (aMaxY - aMinY) + rt->sizeDelta.y * parent.k;
    const float pivotX = aMinX + (aMaxX - aMinX) * rt->pivot.x + (rt->anchoredPosition.x + offset.x) * parent.k;
    const float pivotY = aMinY + (aMaxY - aMinY) * rt->pivot.y + (rt->anchoredPosition.y + offset.y) * parent.k;
    f.rect.width = w * sx;
    f.rect.height = h * sy;
    f.rect.x = pivotX - f.rect.width * rt->pivot.x;
    f.rect.y = pivotY - f.rect.height * rt->pivot.y;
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

// Notes the node's raycast targets for the hit tests until the next layout.
void NoteTargets(GameObject& node, const Frame& frame, std::vector<Canvas::Target>& targets) {
    for (const auto& comp : node.components()) {
        auto* g = ComponentCast<Graphic>(comp.get());
        if (g && g->IsAlive() && g->enabled() && g->raycastTarget) targets.push_back({g, frame.rect});
    }
}

template <class F>
void WalkNode(GameObject& node, const Frame& parent, std::vector<Canvas::Target>& targets, F& f) {
    if (!node.activeSelf()) return;
    RectTransform* rt = node.GetComponent<RectTransform>();
    Frame frame = PlaceNode(node, rt, parent);
    if (rt) UiLayoutAccess::Set(*rt, frame.rect, frame.k);
    NoteTargets(node, frame, targets);
    f(node, frame);
    for (GameObject* child : node.children()) WalkNode(*child, frame, targets, f);
}

template <class F>
void WalkScene(Scene& scene, F&& f) {
    scene.MarkLayoutDone();
    ForEachCanvas(scene, [&](Canvas& canvas) {
        GameObject& root = canvas.gameObject();
        Frame frame = CanvasFrame(canvas);
        if (RectTransform* rt = root.GetComponent<RectTransform>()) UiLayoutAccess::Set(*rt, frame.rect, frame.k);
        std::vector<Canvas::Target>& targets = UiLayoutAccess::Targets(canvas);
        targets.clear();
        NoteTargets(root, frame, targets);
        f(root, frame);
        for (GameObject* child : root.children()) WalkNode(*child, frame, targets, f);
    });
}

bool HitRect(const Rect& r, Vec2 p) { return r.width > 0 && r.height > 0 && r.Contains(p); }

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The tint of the control whose picture this is, when the control sits on the same node.
Color TintFor(const GameObject& node, const Graphic& g) {
    for (const auto& c : node.components())
        if (auto* s = ComponentCast<Selectable>(c.get()))
            if (s->IsAlive() && s->graphic() == &g) return s->CurrentTint();
    return Color{1, 1, 1, 1};
}

}  // namespace

float Canvas::scaleFactor() const {
    const Screen& screen = app().screen();
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    return std::min(screen.width / referenceResolution.x, screen.height / referenceResolution.y);
}

void Canvas::ForceUpdateCanvases() {
    if (App* app = App::Current()) LayoutUi(app->scene());
}

void LayoutUi(Scene& scene) {
    WalkScene(scene, [](GameObject&, const Frame&) {});
}

const Rect& RectTransform::screenRect() const {
    if (scene().layoutStale()) LayoutUi(scene());
    return rect_;
}

void ForEachUiElement(Scene& scene, const std::function<void(const UiDrawItem&)>& visit) {
    const float textScale = scene.app().screen().textScale();
    WalkScene(scene, [&](GameObject& node, const Frame& frame) {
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
        for (size_t i = targets.size(); i-- > 0;)
            if (HitRect(targets[i].rect, point)) {
                hit = targets[i].graphic;
                return;
            }
    });
    return hit;
}

Selectable* SelectableFor(Graphic* graphic) {
    if (!graphic) return nullptr;
    for (GameObject* o = &graphic->gameObject(); o; o = o->parent()) {
        Selectable* s = o->GetComponent<Selectable>();
        if (s && s->enabled()) return s;
    }
    return nullptr;
}

Rect RectTransform::ComputeScreenRect() {
    // The chain from the canvas down to this node, laid out top-down.
    std::vector<GameObject*> chain;
    for (GameObject* o = &gameObject(); o; o = o->parent()) chain.push_back(o);
    GameObject* root = chain.back();
    Canvas* canvas = CanvasOf(*root);
    if (!canvas) return rect_;
    Frame frame = CanvasFrame(*canvas);
    if (RectTransform* rt = root->GetComponent<RectTransform>()) UiLayoutAccess::Set(*rt, frame.rect, frame.k);
    for (size_t i = chain.size() - 1; i-- > 0;) {
        RectTransform* rt = chain[i]->GetComponent<RectTransform>();
        frame = PlaceNode(*chain[i], rt, frame);
        if (rt) UiLayoutAccess::Set(*rt, frame.rect, frame.k);
    }
    return rect_;
}
