#include "Engine/UiSystemImpl.h"

UiSystemImpl::UiSystemImpl(App& app) : app_(app) { presses_.reserve(16); }

bool UiSystemImpl::IsPointerOverGameObject(int pointerId) const {
    const Input& input = app_.input();
    if (pointerId < 0) return RaycastUi(app_.scene(), input.mousePosition) != nullptr;
    for (const Touch& t : input.touches)
        if (t.fingerId == pointerId) return RaycastUi(app_.scene(), t.position) != nullptr;
    return false;
}

UiSystemImpl::Press* UiSystemImpl::FindPress(int pointerId) {
    for (Press& p : presses_)
        if (p.pointerId == pointerId) return &p;
    return nullptr;
}

void UiSystemImpl::PointerDown(int pointerId, Vec2 position) {
    // A finger id that comes down again without an end first (a lost event) starts over.
    PointerUp(pointerId, position, true);
    Selectable* target = SelectableFor(RaycastUi(app_.scene(), position));
    if (!target) return;
    if (!target->IsInteractable()) {
        // Only a control on screen can be seen to refuse.
        if (target->isActiveAndEnabled()) target->OnPointerRefused();
        return;
    }
    target->OnPointerDown();
    presses_.push_back(Press{pointerId, Ref<Selectable>(target)});
}

void UiSystemImpl::PointerUp(int pointerId, Vec2 position, bool canceled) {
    Press* press = FindPress(pointerId);
    if (!press) return;
    Ref<Selectable> target = press->target;
    *press = presses_.back();
    presses_.pop_back();
    Selectable* s = target.get();
    if (!s) return;
    s->OnPointerUp();
    if (canceled) return;
    if (SelectableFor(RaycastUi(app_.scene(), position)) == s && s->IsInteractable()) s->OnPointerClick();
}

void UiSystemImpl::ProcessInput() {
    const Input& input = app_.input();
    if (input.touches.empty() && presses_.empty() && !input.mouseDown && !input.mouseUp) return;
    // A pressed control shrinks only while it can be pressed, and the game may switch that at any time.
    for (const Press& p : presses_)
        if (Selectable* s = p.target.get()) s->gameObject().MarkLayoutDirty();
    // The frame's layout waits for the first hit test: a finger that lifts off the play area needs none.
    for (const Touch& t : input.touches) {
        switch (t.phase) {
            case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
            case TouchPhase::Ended: PointerUp(t.fingerId, t.position, false); break;
            case TouchPhase::Canceled: PointerUp(t.fingerId, t.position, true); break;
            default: break;
        }
    }
    // As the game's own touch handling does, the mouse counts only while no finger is down: a phone's
    // browser reports a touch as both.
    if (input.touches.empty()) {
        if (input.mouseDown) PointerDown(kMousePointer, input.mousePosition);
        if (input.mouseUp) PointerUp(kMousePointer, input.mousePosition, false);
    }
    // A press whose finger is gone without an end phase is dropped.
    for (size_t i = 0; i < presses_.size();) {
        bool alive = presses_[i].pointerId == kMousePointer ? (input.mouseHeld || input.mouseDown) : false;
        for (const Touch& t : input.touches)
            if (t.fingerId == presses_[i].pointerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
                alive = true;
        if (alive) {
            ++i;
            continue;
        }
        if (Selectable* s = presses_[i].target.get()) s->OnPointerUp();
        presses_[i] = presses_.back();
        presses_.pop_back();
    }
}

void UiSystemImpl::Layout() { app_.scene().MarkLayoutStale(); }
