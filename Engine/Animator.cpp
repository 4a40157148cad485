#include "Engine/Animator.h"

#include <cmath>
#include <stdexcept>

#include "Engine/App.h"
#include "Engine/Log.h"

namespace {
// A looping clip fires its events once per pass; past this many passes in one frame the rest is skipped.
constexpr int kMaxPassesPerFrame = 8;

Vec3 Sample(const std::vector<AnimKey>& keys, float t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const AnimKey& a = keys[i - 1];
    const AnimKey& b = keys[i];
    const float span = b.time - a.time;
    const float f = span > 0 ? (t - a.time) / span : 1.f;
    return a.value + (b.value - a.value) * f;
}
}  // namespace

// The copy gets the controller and its parameter values; its nodes are looked up below its own object.
Animator::Animator(const Animator& other)
    : Component(other), states(other.states), speed(other.speed), params_(other.params_) {
    for (Param& p : params_) p.count = 0;
    Prepare();
}

// Makes room for everything Bind fills in, so a pooled copy that first wakes during play allocates
// nothing then.
void Animator::Prepare() {
    size_t tracks = 0, transitions = 0;
    for (const AnimState& s : states) {
        tracks += s.clip.tracks.size();
        transitions += s.transitions.size();
        for (const AnimTransition& t : s.transitions) {
            if (!t.trigger.empty()) FindParam(t.trigger, true);
            if (!t.boolName.empty()) FindParam(t.boolName, false);
        }
    }
    tracks_.reserve(tracks);
    trackBase_.reserve(states.size());
    transitions_.reserve(transitions);
    transitionBase_.reserve(states.size());
}

Animator::Param& Animator::FindParam(std::string_view name, bool isTrigger) {
    for (Param& p : params_)
        if (p.name == name) return p;
    params_.push_back(Param{std::string(name), isTrigger, false, 0});
    return params_.back();
}

// Parameters are only ever added, so an index stays good.
int Animator::ParamIndex(std::string_view name, bool isTrigger) {
    return static_cast<int>(&FindParam(name, isTrigger) - params_.data());
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
    for (const Param& p : params_)
        if (p.name == name) return &p;
    return nullptr;
}

void Animator::SetTrigger(std::string_view name) {
    Param& p = FindParam(name, true);
    p.value = true;
    ++p.count;
}

void Animator::ResetTrigger(std::string_view name) {
    Param& p = FindParam(name, true);
    p.value = false;
}

void Animator::SetBool(std::string_view name, bool value) { FindParam(name, false).value = value; }

bool Animator::GetBool(std::string_view name) const {
    const Param* p = FindParam(name);
    return p && p->value;
}

int Animator::TriggerCount(std::string_view name) const {
    const Param* p = FindParam(name);
    return p ? p->count : 0;
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[static_cast<size_t>(current_)].name
                                                                       : none;
}

// Resolves every track's node and checks the controller once, so a broken one is reported by name.
void Animator::Bind() {
    bound_ = true;
    tracks_.clear();
    trackBase_.clear();
    transitions_.clear();
    transitionBase_.clear();
    GameObject& self = gameObject();
    for (const AnimState& s : states) {
        trackBase_.push_back(tracks_.size());
        transitionBase_.push_back(transitions_.size());
        for (const AnimTrack& track : s.clip.tracks) {
            GameObject* node = track.path.empty() ? &self : self.Find(track.path);
            if (!node)
                throw std::logic_error("Animator on " + self.name() + ": state " + s.name + " animates " +
                                       track.path + ", which is not below it");
            if (track.keys.empty())
                throw std::logic_error("Animator on " + self.name() + ": a track of state " + s.name + " has no keys");
            for (size_t k = 1; k < track.keys.size(); ++k)
                if (track.keys[k].time < track.keys[k - 1].time)
                    throw std::logic_error("Animator on " + self.name() + ": keys of state " + s.name +
                                           " are out of order");
            BoundTrack bound;
            bound.node = node;
            bound.constant = true;
            for (const AnimKey& k : track.keys) bound.constant = bound.constant && k.value == track.keys[0].value;
            bound.value = track.keys[0].value;
            bound.rotation = Quat::Euler(bound.value);
            tracks_.push_back(bound);
        }
        for (const AnimTransition& t : s.transitions) {
            BoundTransition bound;
            int found = -1;
            // With two states of one name the last is entered.
            for (size_t i = 0; i < states.size(); ++i)
                if (states[i].name == t.to) found = static_cast<int>(i);
            if (found < 0)
                throw std::logic_error("Animator on " + self.name() + ": state " + s.name + " leads to unknown state " +
                                       t.to);
            bound.to = found;
            if (!t.trigger.empty()) bound.trigger = ParamIndex(t.trigger, true);
            if (!t.boolName.empty()) bound.boolParam = ParamIndex(t.boolName, false);
            transitions_.push_back(bound);
        }
    }
}

void Animator::Enter(int state) {
    current_ = state;
    time_ = 0;
    ended_ = false;
}

bool Animator::Allows(const AnimTransition& t, const BoundTransition& b, bool clipEnded) {
    if (!t.atEnd && b.trigger < 0 && b.boolParam < 0) return false;
    if (t.atEnd && !clipEnded) return false;
    Param* trigger = nullptr;
    if (b.trigger >= 0) {
        trigger = &params_[static_cast<size_t>(b.trigger)];
        if (!trigger->value) return false;
    }
    if (b.boolParam >= 0 && params_[static_cast<size_t>(b.boolParam)].value != t.boolValue) return false;
    if (trigger) trigger->value = false;  // a trigger is used up by the transition that takes it
    return true;
}

void Animator::TakeTransition(bool clipEnded) {
    const size_t state = static_cast<size_t>(current_);
    const AnimState& s = states[state];
    const size_t base = transitionBase_[state];
    for (size_t i = 0; i < s.transitions.size(); ++i) {
        const BoundTransition& b = transitions_[base + i];
        if (!Allows(s.transitions[i], b, clipEnded)) continue;
        Enter(b.to);
        return;
    }
}

void Animator::FireEvents(const AnimClip& clip, float from, float to, bool includeEnd) {
    for (const AnimEvent& e : clip.events) {
        if (e.time < from || e.time > to || (e.time == to && !includeEnd)) continue;
        bool called = false;
        for (const auto& c : gameObject().components())
            if (c->IsAlive() && c.get() != this) called = c->CallByName(e.method) || called;
        if (!called) Log::Error("Animator on " + gameObject().name() + ": nobody answers " + e.method);
    }
}

void Animator::OnEnable() {
    if (states.empty()) return;
    if (!bound_) Bind();
    // A pooled instance starts afresh: no stale trigger from its previous life.
    for (Param& p : params_)
        if (p.isTrigger) p.value = false;
    Enter(0);
    ApplyPose();
}

void Animator::Update() {
    if (states.empty()) return;
    if (!bound_) Bind();

    TakeTransition(ended_);

    const AnimClip& clip = states[static_cast<size_t>(current_)].clip;
    const float dt = app().time().deltaTime * speed;
    if (dt > 0 && !ended_) {
        float from = time_, to = time_ + dt;
        if (clip.length <= 0) {
            FireEvents(clip, 0, 0, true);
            time_ = 0;
            ended_ = !clip.loop;
        } else if (clip.loop) {
            int passes = 0;
            while (to >= clip.length && passes < kMaxPassesPerFrame) {
                FireEvents(clip, from, clip.length, false);
                to -= clip.length;
                from = 0;
                ++passes;
            }
            if (to >= clip.length) to = std::fmod(to, clip.length);
            FireEvents(clip, from, to, false);
            time_ = to;
        } else if (to >= clip.length) {
            FireEvents(clip, from, clip.length, true);
            time_ = clip.length;
            ended_ = true;
        } else {
            FireEvents(clip, from, to, false);
            time_ = to;
        }
    }
    if (ended_) TakeTransition(true);
    ApplyPose();
}

void Animator::ApplyPose() {
    const AnimState& s = states[static_cast<size_t>(current_)];
    const size_t base = trackBase_[static_cast<size_t>(current_)];
    for (size_t j = 0; j < s.clip.tracks.size(); ++j) {
        const BoundTrack& bound = tracks_[base + j];
        GameObject* node = bound.node.get();
        if (!node) continue;
        const AnimTrack& track = s.clip.tracks[j];
        const Vec3 v = bound.constant ? bound.value : Sample(track.keys, time_);
        switch (track.property) {
            case AnimTrack::Property::Position: node->SetLocalPosition(v); break;
            case AnimTrack::Property::EulerAngles:
                node->SetLocalRotation(bound.constant ? bound.rotation : Quat::Euler(v));
                break;
            case AnimTrack::Property::Scale: node->SetLocalScale(v); break;
        }
    }
}
