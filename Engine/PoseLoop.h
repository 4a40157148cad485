#pragma once
// Animators at rest in a looping clip that moves: nothing but the clip's time and the tracks sampled
// from it can change, so instead of each taking its turn in the update walk they are stepped here, in
// one loop after the walk.
//
// The common case, a fan's head bobbing up and down beside its held arm, is stepped from packed
// arrays: the clip's time and speed, the span of keys the time is in, and the two nodes; passing a key
// finds the next span there. Anything else (the clip's end, a destruction, another kind of clip) goes
// through the animator's own step.
#include <cstddef>
#include <vector>

#include "Engine/Math.h"

class Animator;
class GameObject;

class PoseLoop {
public:
    // From its own Update, which has stepped it this frame already: stepped here from the next frame.
    void Join(Animator& animator);
    // Takes it out, with its clip's time. True when it had not been stepped yet this frame and no
    // longer will be here.
    bool Leave(Animator& animator, long long frame);
    void Step(float deltaTime, long long frame);
    size_t size() const { return animators_.size() + joining_.size(); }

    float TimeOf(const Animator& animator) const;
    void SpeedChanged(const Animator& animator);

private:
    // The clip's time and speed.
    struct Clock {
        float time = 0;
        float speed = 1;
    };
    // Between two keys of a track that moves its node up and down: what a sample takes from them, and
    // the time it holds up to (the later key or the clip's end, whichever comes first). A limit below
    // every time sends the member through the animator's own step.
    struct Span {
        float limit = 0;
        float start = 0;
        float length = 0;
        float fromY = 0, stepY = 0;
        float x = 0, z = 0;  // which interpolating between equal values leaves as they are
        unsigned key = 0;    // the moving track's key the span ends at
    };
    // The nodes a member writes: the one the span moves, and the one held at a rotation (or null).
    struct Nodes {
        GameObject* moving = nullptr;
        GameObject* held = nullptr;
        Quat heldTurn;
    };
    void Add(Animator& animator);
    void Remove(size_t slot);
    void Refresh(size_t slot);
    void Pack(size_t slot, unsigned key);
    bool Cross(size_t slot, float to);
    void StepOne(size_t slot, float deltaTime);

    std::vector<Animator*> animators_;
    std::vector<Clock> clocks_;
    std::vector<Span> spans_;
    std::vector<Nodes> nodes_;
    std::vector<Animator*> joining_;  // joined this frame
    long long steppedFrame_ = -1;
    unsigned long long destructions_ = 0;  // the scene's count when the nodes above were taken
};
