/*
 * Fills in animator tracks and transitions, one per call, moving the given strings and keys into
 * them. Each transition names its target state and sets one kind of condition, a trigger, the
 * clip's end or a boolean's value, leaving the other fields at their defaults.
 */
#include "Content/ClipBuilder.h"

#include <utility>

namespace ClipBuilder {

AnimTrack Track(std::string path, AnimTrack::Property property, std::vector<AnimKey> keys) {
    AnimTrack t;
    t.path = std::move(path);
    t.property = property;
    t.keys = std::move(keys);
    return t;
}

AnimTransition OnTrigger(std::string to, std::string trigger) {
    AnimTransition t;
    t.to = std::move(to);
    t.trigger = std::move(trigger);
    return t;
}

AnimTransition AtEnd(std::string to) {
    AnimTransition t;
    t.to = std::move(to);
    t.atEnd = true;
    return t;
}

AnimTransition WhileBool(std::string to, std::string name, bool value) {
    AnimTransition t;
    t.to = std::move(to);
    t.boolName = std::move(name);
    t.boolValue = value;
    return t;
}

}  // namespace ClipBuilder
