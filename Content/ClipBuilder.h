#pragma once
// Short constructors for the animator's tracks and transitions, shared by the content builders.
#include <string>
#include <vector>

#include "Engine/Animator.h"

namespace ClipBuilder {
AnimTrack Track(std::string path, AnimTrack::Property property, std::vector<AnimKey> keys);
AnimTransition OnTrigger(std::string to, std::string trigger);
AnimTransition AtEnd(std::string to);
// Taken as long as the named boolean has this value.
AnimTransition WhileBool(std::string to, std::string name, bool value);
}  // namespace ClipBuilder
