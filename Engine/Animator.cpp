#include "Engine/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Engine/App.h"
#include "Engine/ExactMath.h"
#include "Engine/Log.h"

namespace {
// A looping clip fires its events once per pass; past this many passes in one frame the rest is skipped.
constexpr int kMaxPassesPerFrame = 8;

// The unit axes Quat::Euler turns about, in the order it multiplies them: y, x, z.
constexpr Vec3 kTurnAxes[3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};

float Angle(Vec3 degrees, int axis) { return axis == 0 ? degrees.y : axis == 1 ? degrees.x : degrees.z; }

// An angle that comes out of interpolating between equal keys bit for bit unchanged: v + (v - v) * f is
// v for every finite v except -0, which turns into +0.
bool KeepsThroughInterpolation(float v) { return std::isfinite(v) && !(v == 0 && std::signbit(v)); }

bool IsPlusZero(float v) { return v == 0 && !std::signbit(v); }

}  // namespace

// A held track's write, made only when something else moved the node since: it holds already.
void Animator::HoldRotation(GameObject& node, const Quat& rotation) {
    if (!SameBits(node.localRotation(), rotation)) node.SetLocalRotation(rotation);
}
void Animator::HoldPosition(GameObject& node, const Vec3& position) {
    if (!SameBits(node.localPosition(), position)) node.SetLocalPosition(position);
}
void Animator::HoldScale(GameObject& node, const Vec3& scale) {
    if (!SameBits(node.localScale(), scale)) node.SetLocalScale(scale);
}

const std::vector<AnimState>& AnimStates::None() {
    static const std::vector<AnimState> none;
    return none;
}

std::vector<AnimState>& AnimStates::Edit() {
    if (!shared_) shared_ = std::make_shared<std::vector<AnimState>>();
    else if (shared_.use_count() > 1) shared_ = std::make_shared<std::vector<AnimState>>(*shared_);
    return *shared_;
}

// The copy gets the controller and its parameter values; its nodes are looked up below its own object.
Animator::Animator(const Animator& other)
    : Component(other), states(other.states), speed_(other.speed_), params_(other.params_) {
    for (Param& p : params_) p.count = 0;
    Prepare();
}

// Makes room for everything Bind fills in, so a pooled copy that first wakes during play allocates
// nothing then.
void Animator::Prepare() {
    size_t tracks = 0, keys = 0, transitions = 0;
    for (const AnimState& s : states) {
        tracks += s.clip.tracks.size();
        for (const AnimTrack& t : s.clip.tracks) keys += t.keys.size();
        transitions += s.transitions.size();
        for (const AnimTransition& t : s.transitions) {
            if (!t.trigger.empty()) FindParam(t.trigger, true);
            if (!t.boolName.empty()) FindParam(t.boolName, false);
        }
    }
    boundStates_.reserve(states.size());
    tracks_.reserve(tracks);
    nodes_.reserve(tracks);
    keys_.reserve(keys);
    transitions_.reserve(transitions);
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
    pending_ = true;
    WakeUp();
}

// A parameter set to the value it has changes no transition's answer: no need to look again.
void Animator::ResetTrigger(std::string_view name) {
    Param& p = FindParam(name, true);
    if (!p.value) return;
    p.value = false;
    pending_ = true;
    WakeUp();
}

void Animator::SetBool(std::string_view name, bool value) {
    Param& p = FindParam(name, false);
    if (p.value == value) return;
    p.value = value;
    pending_ = true;
    WakeUp();
}

bool Animator::GetBool(std::string_view name) const {
    const Param* p = FindParam(name);
    return p && p->value;
}

int Animator::TriggerCount(std::string_view name) const {
    const Param* p = FindParam(name);
    return p ? p->count : 0;
}

void Animator::SetSpeed(float speed) {
    speed_ = speed;
    if (rest_ == Rest::Looping) app().poses().SpeedChanged(*this);
}

float Animator::StateTime() const { return rest_ == Rest::Looping ? app().poses().TimeOf(*this) : time_; }

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return current_ >= 0 && current_ < static_cast<int>(states.size()) ? states[static_cast<size_t>(current_)].name
                                                                       : none;
}

// Resolves every track's node and checks the controller once, so a broken one is reported by name (and
// then stays still).
void Animator::Bind() {
    bound_ = true;
    clock_ = &app().time();
    scene_ = &scene();
    boundStates_.clear();
    tracks_.clear();
    nodes_.clear();
    keys_.clear();
    transitions_.clear();
    GameObject& self = gameObject();
    // Handles are made in place, never copied: a copy made while a hierarchy is being instantiated
    // would be noted for retargeting.
    size_t trackCount = 0;
    for (const AnimState& s : states) trackCount += s.clip.tracks.size();
    nodes_.reserve(trackCount);
    for (const AnimState& s : states) {
        BoundState state;
        state.firstTrack = static_cast<unsigned>(tracks_.size());
        state.trackCount = static_cast<unsigned>(s.clip.tracks.size());
        state.firstTransition = static_cast<unsigned>(transitions_.size());
        state.transitionCount = static_cast<unsigned>(s.transitions.size());
        state.length = s.clip.length;
        state.loop = s.clip.loop;
        state.hasEvents = !s.clip.events.empty();
        constexpr float kInf = std::numeric_limits<float>::infinity();
        state.firstEvent = kInf;
        state.lastEvent = -kInf;
        bool timeless = false;
        for (const AnimEvent& e : s.clip.events) {
            timeless = timeless || std::isnan(e.time);
            state.firstEvent = std::min(state.firstEvent, e.time);
            state.lastEvent = std::max(state.lastEvent, e.time);
        }
        // An event at no time at all fires at every step: such a state always takes the long way.
        if (timeless) {
            state.firstEvent = -kInf;
            state.lastEvent = kInf;
        }
        boundStates_.push_back(state);
        for (const AnimTrack& track : s.clip.tracks) {
            GameObject* node = track.path.empty() ? &self : self.Find(track.path);
            if (!node)
                throw std::logic_error("Animator on " + self.name() + ": state " + s.name + " animates " + track.path +
                                       ", which is not below it");
            if (track.keys.empty())
                throw std::logic_error("Animator on " + self.name() + ": a track of state " + s.name + " has no keys");
            for (size_t k = 0; k < track.keys.size(); ++k)
                if (std::isnan(track.keys[k].time) || (k > 0 && track.keys[k].time < track.keys[k - 1].time))
                    throw std::logic_error("Animator on " + self.name() + ": keys of state " + s.name +
                                           " are out of order");
            BindTrack(track, *node);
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
            bound.boolValue = t.boolValue;
            bound.atEnd = t.atEnd;
            transitions_.push_back(bound);
        }
    }
    for (BoundTrack& t : tracks_) {
        t.keys = keys_.data() + t.firstKey;
        t.next = t.keys + 1;
    }
    for (BoundState& s : boundStates_) {
        s.tracks = tracks_.data() + s.firstTrack;
        s.tracksEnd = s.tracks + s.trackCount;
        s.moves = false;
        for (const BoundTrack* t = s.tracks; t != s.tracksEnd; ++t) s.moves = s.moves || IsMoving(t->write);
        if (s.trackCount == 0 || s.trackCount > 2) continue;
        BoundTrack* first = s.tracks;
        BoundTrack* last = s.tracksEnd - 1;
        if (s.trackCount == 1 && IsMoving(first->write)) s.pairMoving = first;
        if (s.trackCount == 2 && IsMoving(first->write) != IsMoving(last->write) &&
            (first->node != last->node || WrittenValue(first->write) != WrittenValue(last->write))) {
            s.pairMoving = IsMoving(first->write) ? first : last;
            s.pairHeld = IsMoving(first->write) ? last : first;
        }
    }
    nodesFoundAt_ = scene_->destructions();
    ready_ = true;
}

// A track that never changes is worked out here once. A turning one keeps the quaternions of the axes
// whose angle holds still; the product is taken in Quat::Euler's order, so the result is the same.
void Animator::BindTrack(const AnimTrack& track, GameObject& node) {
    BoundTrack bound;
    bound.node = &node;
    nodes_.emplace_back(&node);
    bound.firstKey = static_cast<unsigned>(keys_.size());
    bound.keyCount = static_cast<unsigned>(track.keys.size());
    for (size_t k = 0; k < track.keys.size(); ++k) {
        const AnimKey& key = track.keys[k];
        const AnimKey& before = track.keys[k > 0 ? k - 1 : 0];
        keys_.push_back({key.time, key.value, key.time - before.time, key.value - before.value});
    }
    const Vec3 first = track.keys[0].value;
    bool alike = true;
    for (const AnimKey& k : track.keys) alike = alike && k.value == first;
    const bool constant = alike || track.keys.size() == 1;
    switch (track.property) {
        case AnimTrack::Property::Position: bound.write = constant ? Write::Position : Write::MovingPosition; break;
        case AnimTrack::Property::EulerAngles: bound.write = constant ? Write::Rotation : Write::MovingRotation; break;
        case AnimTrack::Property::Scale: bound.write = constant ? Write::Scale : Write::MovingScale; break;
    }
    bound.writeWhileAlive = bound.write;
    bound.value = first;
    bound.rotation = Quat::Euler(first);
    if (track.property == AnimTrack::Property::EulerAngles && !constant) {
        for (int axis = 0; axis < 3; ++axis) {
            bool holds = KeepsThroughInterpolation(Angle(first, axis));
            for (const AnimKey& k : track.keys) holds = holds && Angle(k.value, axis) == Angle(first, axis);
            if (holds) bound.fixedTurn[axis] = Quat::AxisAngle(kTurnAxes[axis], Angle(first, axis));
            else bound.turning |= static_cast<unsigned char>(1u << axis);
        }
        bound.turnsAboutXAlone = bound.turning == 2u && IsPlusZero(first.y) && IsPlusZero(first.z);
    }
    tracks_.push_back(bound);
}

// Only a destruction can end a node, so the handles are read again only after one.
void Animator::FindNodes() {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        BoundTrack& t = tracks_[i];
        t.node = nodes_[i].get();
        t.write = t.node ? t.writeWhileAlive : Write::Nothing;
    }
    nodesFoundAt_ = scene_->destructions();
}

void Animator::Enter(int state) {
    current_ = state;
    state_ = &boundStates_[static_cast<size_t>(state)];
    time_ = 0;
    ended_ = false;
    sampledTime_ = std::nanf("");
    pending_ = true;
}

// Only the end of a clip, a new state or a parameter can open a transition; while none of them changed,
// the answer is still no.
inline void Animator::TakeTransition(bool clipEnded) {
    if (!clipEnded && !pending_) return;
    pending_ = false;
    const BoundState& s = *state_;
    const BoundTransition* b = transitions_.data() + s.firstTransition;
    for (const BoundTransition* end = b + s.transitionCount; b != end; ++b) {
        if (b->atEnd ? !clipEnded : b->trigger < 0 && b->boolParam < 0) continue;
        Param* trigger = b->trigger >= 0 ? &params_[static_cast<size_t>(b->trigger)] : nullptr;
        if (trigger && !trigger->value) continue;
        if (b->boolParam >= 0 && params_[static_cast<size_t>(b->boolParam)].value != b->boolValue) continue;
        if (trigger) trigger->value = false;  // a trigger is used up by the transition that takes it
        Enter(b->to);
        return;
    }
}

void Animator::FireEvents(int state, float from, float to, bool includeEnd) {
    for (const AnimEvent& e : states[static_cast<size_t>(state)].clip.events) {
        if (e.time < from || e.time > to || (e.time == to && !includeEnd)) continue;
        bool called = false;
        for (const auto& c : gameObject().components())
            if (c->IsAlive() && c.get() != this) called = c->CallByName(e.method) || called;
        if (!called) Log::Error("Animator on " + gameObject().name() + ": nobody answers " + e.method);
    }
}

// An event may do anything, even restart this animator; the pass in hand goes on with its own clip.
inline void Animator::Advance(float dt) {
    const int state = current_;
    const BoundState& s = *state_;
    float from = time_, to = time_ + dt;
    if (s.length <= 0) {
        if (s.hasEvents) FireEvents(state, 0, 0, true);
        time_ = 0;
        ended_ = !s.loop;
    } else if (s.loop) {
        if (to >= s.length) {
            if (!s.hasEvents) {
                // The same passes as below, without their events.
                for (int passes = 0; to >= s.length && passes < kMaxPassesPerFrame; ++passes) to -= s.length;
            } else {
                for (int passes = 0; to >= s.length && passes < kMaxPassesPerFrame; ++passes) {
                    FireEvents(state, from, s.length, false);
                    to -= s.length;
                    from = 0;
                }
            }
            if (to >= s.length) to = std::fmod(to, s.length);
        }
        if (s.hasEvents) FireEvents(state, from, to, false);
        time_ = to;
    } else if (to >= s.length) {
        if (s.hasEvents) FireEvents(state, from, s.length, true);
        time_ = s.length;
        ended_ = true;
    } else {
        if (s.hasEvents) FireEvents(state, from, to, false);
        time_ = to;
    }
}

// Quat::Euler(v), with the turns of the axes that hold still taken from the track. Such an axis is used
// only when the sample gave exactly its angle (no -0 is held, so equal means the same bits).
[[gnu::always_inline]] inline void Animator::Turn(BoundTrack& track, Vec3 held) {
    const Vec3 v = track.value;
    // Such a track holds y and z at +0: a sample that gave +0 for both, to the bit, turns about x alone.
    if (track.turnsAboutXAlone && (Bits(v.y) | Bits(v.z)) == 0) {
        // The turn about x is (s, 0 * s, 0 * s, c), Quat::AxisAngle's half angle turned by one SinCos
        // (its unit x leaves s as it is); put between two identities (+0, +0, +0, 1), the products'
        // sums of signed zeros come to (s, +0, +0, c) whenever s and c are not 0. SinCos gives a NaN or
        // values in [-1, 1] whose squares add up to about 1, so their product is 0 or a NaN just when
        // one of them is. Other angles take the long way.
        float s = 0, c = 1;
        exact::SinCos(v.x * 0.5f * 3.14159265358979f / 180.f, s, c);
        if (std::fabs(s * c) > 0) {
            track.rotation = {s, 0, 0, c};
            return;
        }
    }
    TurnAllAxes(track, held);
}

void Animator::TurnAllAxes(BoundTrack& track, Vec3 held) {
    const Vec3 v = track.value;
    const Quat y = !(track.turning & 1u) && v.y == held.y ? track.fixedTurn[0] : Quat::AxisAngle({0, 1, 0}, v.y);
    const Quat x = !(track.turning & 2u) && v.x == held.x ? track.fixedTurn[1] : Quat::AxisAngle({1, 0, 0}, v.x);
    const Quat z = !(track.turning & 4u) && v.z == held.z ? track.fixedTurn[2] : Quat::AxisAngle({0, 0, 1}, v.z);
    track.rotation = y * x * z;
}

// Where a sample at t falls, searched as from the front: nullptr, with the value set, at or past an end;
// else the first key at or after t. Only a track of two keys or more moves, so the scan starts at the
// second key at the earliest.
const Animator::BoundKey* Animator::Seek(BoundTrack& track, float t) {
    const BoundKey* keys = track.keys;
    const BoundKey* back = keys + (track.keyCount - 1);
    if (t <= keys->time) {
        track.value = keys->value;
        return nullptr;
    }
    if (t >= back->time) {
        track.value = back->value;
        return nullptr;
    }
    size_t i = t == t ? static_cast<size_t>(track.next - keys) : 1;
    while (i > 1 && keys[i - 1].time >= t) --i;
    while (keys[i].time < t) ++i;
    track.next = keys + i;
    return keys + i;
}

// The value of a moving track at the clip's time (a rotation's angles, turned by the caller). Mostly t
// is still strictly inside the span the last sample used, which makes that span's end the key a search
// would find. Either way a's time is before t and b's at or after it, so b's span is above zero.
inline void Animator::Sample(BoundTrack& track, float t) {
    const BoundKey* b = track.next;
    if (!(b[-1].time < t && t < b->time)) b = Seek(track, t);
    if (b) {
        const BoundKey& a = b[-1];
        track.value = a.value + b->step * ((t - a.time) / b->span);
    }
}

// Values are worked out again only when the state or its time moved. A moving track is written every
// time, a held one whenever its node is not at its value, so a node something else moved meanwhile is
// put back.
[[gnu::always_inline]] inline void Animator::ApplyPose() {
    if (scene_->destructions() != nodesFoundAt_) FindNodes();
    const float t = time_;
    const bool resample = !(sampledTime_ == t);
    sampledTime_ = t;
    for (BoundTrack *track = state_->tracks, *end = state_->tracksEnd; track != end; ++track) {
        // A fan's held arm and bobbing head, most of a crowded frame's tracks, are looked for first.
        const Write write = track->write;
        if (write == Write::Rotation) {
            HoldRotation(*track->node, track->rotation);
            continue;
        }
        if (write == Write::MovingPosition) {
            if (resample) Sample(*track, t);
            track->node->SetLocalPosition(track->value);
            continue;
        }
        switch (write) {
            case Write::Position: HoldPosition(*track->node, track->value); break;
            case Write::MovingRotation:
                if (resample) {
                    Sample(*track, t);
                    Turn(*track, track->keys->value);
                }
                track->node->SetLocalRotation(track->rotation);
                break;
            case Write::MovingScale:
                if (resample) Sample(*track, t);
                track->node->SetLocalScale(track->value);
                break;
            case Write::Scale: HoldScale(*track->node, track->value); break;
            case Write::Nothing:
            case Write::Rotation:        // taken above
            case Write::MovingPosition:  // taken above
                break;
        }
    }
}

// ApplyPose for a pose loop member whose state has one moving track and at most one held one (a
// fan's bobbing head and held arm): the same writes, without the walk over the tracks.
[[gnu::always_inline]] inline void Animator::ApplyPairPose(unsigned long long destructions) {
    if (destructions != nodesFoundAt_) FindNodes();
    if (BoundTrack* held = restHeld_) {
        if (held->write == Write::Rotation) HoldRotation(*held->node, held->rotation);
        else if (held->write == Write::Position) HoldPosition(*held->node, held->value);
        else if (held->write == Write::Scale) HoldScale(*held->node, held->value);
    }
    BoundTrack& track = *restMoving_;
    const float t = time_;
    if (!(sampledTime_ == t)) {
        sampledTime_ = t;
        if (track.write == Write::Nothing) return;
        Sample(track, t);
        if (track.write == Write::MovingRotation) Turn(track, track.keys->value);
    }
    if (track.write == Write::MovingPosition) track.node->SetLocalPosition(track.value);
    else if (track.write == Write::MovingRotation) track.node->SetLocalRotation(track.rotation);
    else if (track.write == Write::MovingScale) track.node->SetLocalScale(track.value);
}

void Animator::OnEnable() {
    if (!ready_) {
        if (bound_ || states.empty()) return;
        Bind();
    }
    // A pooled instance starts afresh: no stale trigger from its previous life.
    for (Param& p : params_)
        if (p.isTrigger) p.value = false;
    Enter(0);
    ApplyPose();
}

void Animator::OnDisable() { WakeUp(); }

// With no parameter changed, no event and no end to reach, the next frames can only move the clip's
// time: a clip that moves goes to the pose loop, any other needs no visit at all.
void Animator::RestIfSteady() {
    const BoundState& s = *state_;
    if (pending_ || s.hasEvents || !(s.length >= 0) || !(s.loop || ended_)) return;
    // A clip of no length is sampled at 0 in every frame: it holds still, looping or not.
    rest_ = s.loop && s.moves && s.length > 0 ? Rest::Looping : Rest::Still;
    restHeld_ = s.pairHeld;
    restMoving_ = s.pairMoving;
    RestUpdates(true);
    if (rest_ == Rest::Looping) app().poses().Join(*this);
}

// Back in the walk. A looping one that the walk has passed already this frame takes the step it would
// have taken there; one still to be reached takes it in its Update.
void Animator::WakeUp() {
    if (rest_ == Rest::None) return;
    Animator* const self = this;
    const bool looping = rest_ == Rest::Looping;
    rest_ = Rest::None;
    const bool owed = looping && app().poses().Leave(*this, clock_->frameCount);
    RestUpdates(false);
    if (owed && !scene().UpdateStillToCome(*this)) StepAllAtRest(&self, 1, clock_->deltaTime);
}

// Update's step for a looping clip without events while no parameter changed.
[[gnu::always_inline]] inline void Animator::StepAtRest(float deltaTime, unsigned long long destructions) {
    const float dt = deltaTime * speed_;
    if (dt > 0) {
        const float to = time_ + dt;
        if (to < state_->length) time_ = to;
        else Advance(dt);
    }
    if (restMoving_) ApplyPairPose(destructions);
    else ApplyPose();
}

void Animator::StepAllAtRest(Animator* const* animators, size_t count, float deltaTime) {
    if (count == 0) return;
    const unsigned long long destructions = animators[0]->scene_->destructions();
    for (Animator* const* a = animators; a != animators + count; ++a) (*a)->StepAtRest(deltaTime, destructions);
}

void Animator::Update() {
    if (!ready_) {
        if (bound_ || states.empty()) return;
        Bind();
    }
    TakeTransition(ended_);
    const float dt = clock_->deltaTime * speed_;
    if (dt > 0 && !ended_) {
        // Mostly a step inside the clip with no event to fire.
        const BoundState& s = *state_;
        const float from = time_, to = from + dt;
        if (to < s.length && (to <= s.firstEvent || from > s.lastEvent)) time_ = to;
        else Advance(dt);
    }
    if (ended_) TakeTransition(true);
    ApplyPose();
    RestIfSteady();
}
