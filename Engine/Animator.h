#pragma once
// Animation controllers: named triggers and booleans drive small procedural clips of node transforms;
// clips can call methods by name at points of their time line.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Scene.h"

struct Time;

struct AnimKey {
    float time = 0;
    Vec3 value;
};

// One animated property of one node below the animator (empty path: the animator's own node).
struct AnimTrack {
    enum class Property { Position, EulerAngles, Scale } property = Property::Position;
    std::string path;
    std::vector<AnimKey> keys;
};

struct AnimEvent {
    float time = 0;
    std::string method;  // called with CallByName on the components of the animator's object
};

struct AnimClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks;
    std::vector<AnimEvent> events;
};

// A state plays a clip; a trigger or a boolean moves to another state.
struct AnimTransition {
    std::string to;
    std::string trigger;   // fires on this trigger, or
    std::string boolName;  // while this boolean has `boolValue`
    bool boolValue = true;
    bool atEnd = false;  // when the current clip has played to its end
};

struct AnimState {
    std::string name;
    AnimClip clip;
    std::vector<AnimTransition> transitions;
};

// An animator's states, held once for the animator and all its copies: a pooled crowd shares its clips.
// Read as a vector; Edit() gives this animator states of its own to change.
class AnimStates {
public:
    AnimStates() = default;
    AnimStates(std::initializer_list<AnimState> states) : AnimStates(std::vector<AnimState>(states)) {}
    // NOLINTNEXTLINE(google-explicit-constructor): it stands for the vector
    AnimStates(std::vector<AnimState> states)
        : shared_(states.empty() ? nullptr : std::make_shared<std::vector<AnimState>>(std::move(states))) {}

    const std::vector<AnimState>& all() const { return shared_ ? *shared_ : None(); }
    size_t size() const { return all().size(); }
    bool empty() const { return all().empty(); }
    std::vector<AnimState>::const_iterator begin() const { return all().begin(); }
    std::vector<AnimState>::const_iterator end() const { return all().end(); }
    const AnimState& operator[](size_t i) const { return all()[i]; }
    std::vector<AnimState>& Edit();

private:
    static const std::vector<AnimState>& None();
    std::shared_ptr<std::vector<AnimState>> shared_;
};

class Animator : public Component {
public:
    AnimStates states;  // the first is the entry state; fixed once the animator has run

    Animator() = default;
    Animator(const Animator& other);

    // A trigger stays set until a transition takes it, however many frames that is; re-enabling the
    // object clears it. Booleans keep their values.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    const std::string& CurrentState() const;
    // How often each trigger was set, for tests and the debug panel.
    int TriggerCount(std::string_view name) const;

    // The playback speed: clip seconds a second.
    float speed() const { return speed_; }
    void SetSpeed(float speed);

    // Where the current state's clip is, in seconds. A clip that can change nothing (no track moves,
    // or it has played to its end) holds its time while it waits.
    float StateTime() const;
    // Out of the update walk until a parameter changes: its state can move nothing but its clip's time.
    bool atRest() const { return rest_ != Rest::None; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    friend class PoseLoop;
    enum class Rest : unsigned char {
        None,
        Still,    // nothing it writes can change: not visited at all
        Looping,  // a looping clip without events that moves: stepped by the app's PoseLoop
    };
    struct Param {
        std::string name;
        bool isTrigger = false;
        bool value = false;
        int count = 0;
    };

    // A track as bound, in plain values: its node (the safe handle is in nodes_, looked up again
    // whenever the scene has destroyed something), its keys, the key its last sample fell before, and
    // the value it last gave, which is also the whole of a track that never changes.
    // A key as bound, with the span from the key before it and the change of value across it, which
    // every sample inside the span would otherwise work out again.
    struct BoundKey {
        float time = 0;
        Vec3 value;
        float span = 0;
        Vec3 step;
    };
    // What a track does each frame, in one byte: which local value it writes, whether it samples
    // first, or nothing at all once its node is gone.
    enum class Write : unsigned char {
        Nothing,
        Position,
        Rotation,
        Scale,
        MovingPosition,
        MovingRotation,
        MovingScale
    };
    static constexpr bool IsMoving(Write w) { return w >= Write::MovingPosition; }
    static std::uint32_t Bits(float v) {
        std::uint32_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    }
    // Whether a node holds a value already, to the bit (-0 is not +0, a NaN is itself), compared as
    // words.
    static bool SameBits(const Quat& a, const Quat& b) {
        static_assert(sizeof(Quat) == 16);
        std::uint64_t x[2], y[2];
        std::memcpy(x, &a, sizeof x);
        std::memcpy(y, &b, sizeof y);
        return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
    }
    static bool SameBits(const Vec3& a, const Vec3& b) {
        static_assert(sizeof(Vec3) == 12);
        std::uint64_t xy = 0, otherXy = 0;
        std::uint32_t z = 0, otherZ = 0;
        std::memcpy(&xy, &a, sizeof xy);
        std::memcpy(&otherXy, &b, sizeof otherXy);
        std::memcpy(&z, &a.z, sizeof z);
        std::memcpy(&otherZ, &b.z, sizeof otherZ);
        return ((xy ^ otherXy) | (z ^ otherZ)) == 0;
    }
    static void HoldRotation(GameObject& node, const Quat& rotation);
    static void HoldPosition(GameObject& node, const Vec3& position);
    static void HoldScale(GameObject& node, const Vec3& scale);
    // Which of a node's local values a track writes.
    static constexpr int WrittenValue(Write w) { return w == Write::Nothing ? -1 : (static_cast<int>(w) - 1) % 3; }
    struct BoundTrack {
        GameObject* node = nullptr;
        Write write = Write::Nothing;
        Write writeWhileAlive = Write::Nothing;
        unsigned char turning = 0;      // rotation: the axes (y, x, z: bits 0, 1, 2) whose angle moves
        bool turnsAboutXAlone = false;  // and y and z hold at +0, so their turns change nothing
        unsigned firstKey = 0, keyCount = 0;
        const BoundKey* keys = nullptr;  // keys_ from firstKey on, once binding is done
        const BoundKey* next = nullptr;  // the key the last sample fell before; the second at first
        Quat fixedTurn[3];               // rotation: y, x and z turned once, for the axes that hold still
        Vec3 value;
        Quat rotation;
    };
    // A transition as bound: the state it leads to and its parameters, by index.
    struct BoundTransition {
        int to = 0;
        int trigger = -1;
        int boolParam = -1;
        bool boolValue = true;
        bool atEnd = false;
    };
    struct BoundState {
        unsigned firstTrack = 0, trackCount = 0, firstTransition = 0, transitionCount = 0;
        BoundTrack *tracks = nullptr, *tracksEnd = nullptr;  // in tracks_, once binding is done
        float length = 1;
        // The span of the events' times: a step that ends at or before the first or starts after the
        // last fires none. No events: the first at infinity.
        float firstEvent = 0, lastEvent = 0;
        bool loop = false;
        bool hasEvents = false;
        bool moves = false;  // a track whose keys differ
        // A state of one moving track and at most one held one, on other values or nodes (a fan's
        // bobbing head and held arm): the two, which the pose loop writes without a walk over the tracks.
        BoundTrack* pairHeld = nullptr;
        BoundTrack* pairMoving = nullptr;
    };

    Param& FindParam(std::string_view name, bool isTrigger);
    int ParamIndex(std::string_view name, bool isTrigger);
    const Param* FindParam(std::string_view name) const;
    void Prepare();
    void Bind();
    void BindTrack(const AnimTrack& track, GameObject& node);
    void FindNodes();
    void Enter(int state);
    void TakeTransition(bool clipEnded);
    void Advance(float dt);
    void FireEvents(int state, float from, float to, bool includeEnd);
    const BoundKey* Seek(BoundTrack& track, float t);
    void Sample(BoundTrack& track, float t);
    void Turn(BoundTrack& track, Vec3 held);
    void TurnAllAxes(BoundTrack& track, Vec3 held);
    void ApplyPose();
    void ApplyPairPose(unsigned long long destructions);
    void RestIfSteady();
    void WakeUp();
    void StepAtRest(float deltaTime, unsigned long long destructions);
    // The pose loop's step, in one place with the step of each so that it is made inline.
    static void StepAllAtRest(Animator* const* animators, size_t count, float deltaTime);

    float speed_ = 1;
    std::vector<Param> params_;
    // The states' tracks, keys and transitions, flattened.
    std::vector<BoundState> boundStates_;
    std::vector<BoundTrack> tracks_;
    std::vector<Ref<GameObject>> nodes_;  // the tracks' nodes, one for each
    std::vector<BoundKey> keys_;
    std::vector<BoundTransition> transitions_;
    const Time* clock_ = nullptr;
    const Scene* scene_ = nullptr;
    unsigned long long nodesFoundAt_ = 0;  // the scene's count of destructions when nodes were looked up
    bool bound_ = false;                   // Bind ran
    bool ready_ = false;                   // and found the controller sound
    int current_ = 0;
    const BoundState* state_ = nullptr;  // boundStates_[current_]
    float time_ = 0;
    bool ended_ = false;   // a clip that does not loop has played to its end
    bool pending_ = true;  // a parameter changed or a state was entered since transitions were checked
    // The state and clip time the tracks' values were last worked out for.
    float sampledTime_ = 0;  // not a number once a state is entered
    Rest rest_ = Rest::None;
    bool poseJoining_ = false;  // PoseLoop's: in its list of those that joined this frame
    size_t poseSlot_ = 0;       // PoseLoop's: the place in its list
    // At rest in a pair state: its two tracks, else null.
    BoundTrack* restHeld_ = nullptr;
    BoundTrack* restMoving_ = nullptr;
};
