#include "Engine/PoseLoop.h"

#include "Engine/Animator.h"

void PoseLoop::Join(Animator& animator) {
    animator.poseSlot_ = joining_.size();
    animator.poseJoining_ = true;
    joining_.push_back(&animator);
}

// Order does not matter here: a member's step touches its own nodes alone.
void PoseLoop::Remove(std::vector<Animator*>& list, Animator& animator) {
    Animator* last = list.back();
    list[animator.poseSlot_] = last;
    last->poseSlot_ = animator.poseSlot_;
    list.pop_back();
}

bool PoseLoop::Leave(Animator& animator, long long frame) {
    if (animator.poseJoining_) {
        Remove(joining_, animator);
        return false;
    }
    Remove(members_, animator);
    return steppedFrame_ != frame;
}

void PoseLoop::Step(float deltaTime, long long frame) {
    steppedFrame_ = frame;
    Animator::StepAllAtRest(members_.data(), members_.size(), deltaTime);
    for (Animator* a : joining_) {
        a->poseSlot_ = members_.size();
        a->poseJoining_ = false;
        members_.push_back(a);
    }
    joining_.clear();
}
