#pragma once
// Animators at rest in a looping clip that moves: nothing but the clip's time and the tracks sampled
// from it can change, so instead of each taking its turn in the update walk they are stepped here, in
// one loop after the walk.
#include <cstddef>
#include <vector>

class Animator;

class PoseLoop {
public:
    // From its own Update, which has stepped it this frame already: stepped here from the next frame.
    void Join(Animator& animator);
    // Takes it out. True when it had not been stepped yet this frame and no longer will be here.
    bool Leave(Animator& animator, long long frame);
    void Step(float deltaTime, long long frame);
    size_t size() const { return members_.size() + joining_.size(); }

private:
    static void Remove(std::vector<Animator*>& list, Animator& animator);
    std::vector<Animator*> members_;
    std::vector<Animator*> joining_;  // joined this frame
    long long steppedFrame_ = -1;
};
