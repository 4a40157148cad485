#include "Engine/PoseLoop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Engine/Animator.h"

namespace {
constexpr float kNever = -std::numeric_limits<float>::infinity();

// An interpolated value that is the key's own, bit for bit: v + s * f is v for every f >= 0 the spans
// give when s is a zero and v is finite and not -0.
bool Keeps(float v, float step) { return step == 0 && std::isfinite(v) && !(v == 0 && std::signbit(v)); }
}  // namespace

void PoseLoop::Join(Animator& animator) {
    animator.poseSlot_ = joining_.size();
    animator.poseJoining_ = true;
    joining_.push_back(&animator);
}

void PoseLoop::Add(Animator& animator) {
    animator.poseSlot_ = animators_.size();
    animator.poseJoining_ = false;
    animators_.push_back(&animator);
    clocks_.push_back({animator.time_, animator.speed_});
    spans_.emplace_back();
    nodes_.emplace_back();
    Refresh(animator.poseSlot_);
}

// Order does not matter here: a member's step touches its own nodes alone.
void PoseLoop::Remove(size_t slot) {
    const size_t last = animators_.size() - 1;
    if (slot != last) {
        animators_[slot] = animators_[last];
        animators_[slot]->poseSlot_ = slot;
        clocks_[slot] = clocks_[last];
        spans_[slot] = spans_[last];
        nodes_[slot] = nodes_[last];
    }
    animators_.pop_back();
    clocks_.pop_back();
    spans_.pop_back();
    nodes_.pop_back();
}

bool PoseLoop::Leave(Animator& animator, long long frame) {
    if (animator.poseJoining_) {
        Animator* last = joining_.back();
        joining_[animator.poseSlot_] = last;
        last->poseSlot_ = animator.poseSlot_;
        joining_.pop_back();
        return false;
    }
    // The packed step kept the time here and sampled nothing into the animator's tracks.
    animator.time_ = clocks_[animator.poseSlot_].time;
    animator.sampledTime_ = std::nanf("");
    Remove(animator.poseSlot_);
    return steppedFrame_ != frame;
}

float PoseLoop::TimeOf(const Animator& animator) const {
    return animator.poseJoining_ ? animator.time_ : clocks_[animator.poseSlot_].time;
}

void PoseLoop::SpeedChanged(const Animator& animator) {
    if (animator.poseJoining_) return;
    clocks_[animator.poseSlot_].speed = animator.speed_;
    Refresh(animator.poseSlot_);
}

// Packed when the state is a moving position and at most a held rotation, the clip goes forward, and
// the time is strictly between two keys of a finite span across which only y moves: there a sample is
// the plain interpolation of y, with x and z the keys' own. At the first key, where a sample is that
// key's value, the interpolation gives it too when its y also keeps.
void PoseLoop::Refresh(size_t slot) {
    const Animator& a = *animators_[slot];
    spans_[slot].limit = kNever;
    const Animator::BoundTrack* moving = a.restMoving_;
    const Animator::BoundTrack* held = a.restHeld_;
    if (!moving || moving->write != Animator::Write::MovingPosition || !(a.speed_ > 0)) return;
    if (held && held->write != Animator::Write::Rotation) return;
    if (a.nodesFoundAt_ != a.scene_->destructions()) return;
    Nodes& nodes = nodes_[slot];
    nodes.moving = moving->node;
    nodes.held = held ? held->node : nullptr;
    if (held) nodes.heldTurn = held->rotation;
    // The key a sample at this time falls before: the one the animator's last sample found, mostly.
    const Animator::BoundKey* keys = moving->keys;
    const float t = clocks_[slot].time;
    auto key = static_cast<unsigned>(moving->next - keys);
    if (!(keys[key - 1].time < t && t <= keys[key].time)) {
        key = 1;
        while (key < moving->keyCount && keys[key].time < t) ++key;
        if (key == moving->keyCount) return;
    }
    Pack(slot, key);
}

// The span that ends at the given key, if the time is in it.
void PoseLoop::Pack(size_t slot, unsigned key) {
    const Animator& a = *animators_[slot];
    Span& span = spans_[slot];
    span.limit = kNever;
    const Animator::BoundKey* b = a.restMoving_->keys + key;
    const Animator::BoundKey& before = b[-1];
    const float t = clocks_[slot].time;
    const bool inside = before.time < t || (key == 1 && t == before.time && Keeps(before.value.y, 0));
    if (!inside || !(t < b->time) || !std::isfinite(b->span) || !std::isfinite(b->step.y)) return;
    if (!Keeps(before.value.x, b->step.x) || !Keeps(before.value.z, b->step.z)) return;
    span.limit = std::min(b->time, a.state_->length);
    span.start = before.time;
    span.length = b->span;
    span.fromY = before.value.y;
    span.stepY = b->step.y;
    span.x = before.value.x;
    span.z = before.value.z;
    span.key = key;
}

// Past the span's end but not the clip's: the next span, when the time falls strictly inside one.
bool PoseLoop::Cross(size_t slot, float to) {
    if (spans_[slot].limit == kNever) return false;
    const Animator& a = *animators_[slot];
    if (!(to < a.state_->length)) return false;
    const Animator::BoundTrack& moving = *a.restMoving_;
    unsigned key = spans_[slot].key;
    while (key < moving.keyCount && moving.keys[key].time < to) ++key;
    if (key == moving.keyCount) return false;
    const float from = clocks_[slot].time;
    clocks_[slot].time = to;
    Pack(slot, key);
    if (spans_[slot].limit == kNever) {
        // The animator's step, from where it was.
        clocks_[slot].time = from;
        return false;
    }
    return true;
}

// The animator's own step, from the time kept here.
void PoseLoop::StepOne(size_t slot, float deltaTime) {
    Animator* a = animators_[slot];
    a->time_ = clocks_[slot].time;
    a->sampledTime_ = std::nanf("");
    Animator::StepAllAtRest(&a, 1, deltaTime);
    clocks_[slot].time = a->time_;
    Refresh(slot);
}

void PoseLoop::Step(float deltaTime, long long frame) {
    steppedFrame_ = frame;
    const size_t count = animators_.size();
    if (count > 0) {
        const unsigned long long destructions = animators_[0]->scene_->destructions();
        // A destruction may have taken a node, and a clip that stands or goes back has no span ahead.
        if (destructions != destructions_ || !(deltaTime > 0)) {
            destructions_ = destructions;
            for (size_t i = 0; i < count; ++i) StepOne(i, deltaTime);
        } else {
            // With the speed and the frame's time above 0, the clip's step is too, or it is +0,
            // which leaves the time and so the sample as they were, as the animator's step does.
            Clock* clocks = clocks_.data();
            const Span* spans = spans_.data();
            const Nodes* nodes = nodes_.data();
            for (size_t i = 0; i < count; ++i) {
                const float to = clocks[i].time + deltaTime * clocks[i].speed;
                if (!(to < spans[i].limit) && !Cross(i, to)) {
                    StepOne(i, deltaTime);
                    continue;
                }
                clocks[i].time = to;
                const Span& s = spans[i];
                const Nodes& n = nodes[i];
                n.moving->SetLocalPosition({s.x, s.fromY + s.stepY * ((to - s.start) / s.length), s.z});
                // Put back only when something else turned it.
                if (GameObject* h = n.held; h && !Animator::SameBits(h->localRotation(), n.heldTurn))
                    h->SetLocalRotation(n.heldTurn);
            }
        }
    }
    for (Animator* a : joining_) Add(*a);
    joining_.clear();
}
