#pragma once
// One JSON object of the designers' data, its fields taken by name; whatever is left over is refused,
// since it is nearly always a misspelt field. Every failure throws StaticDataError naming the field.
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "Scripts/Data/StaticData.h"

namespace designer {

using Json = nlohmann::ordered_json;

[[noreturn]] inline void Fail(const std::string& message) { throw StaticDataError(message); }

// A value as a message shows it: short.
inline std::string Shown(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

class Fields {
public:
    // `path` names the object in messages; a file's root has none, and is called `rootName`, its fields
    // by their names alone.
    Fields(const Json& value, std::string path, std::string rootName = {})
        : object_(value), path_(std::move(path)), root_(std::move(rootName)) {
        if (!object_.is_object()) Fail(Name() + " is " + Shown(object_) + "; it must be a JSON object");
    }

    std::string Name() const { return path_.empty() ? root_ : path_; }
    std::string PathOf(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

    const Json& Take(const char* key) {
        auto it = object_.find(key);
        if (it == object_.end()) Fail(PathOf(key) + " is missing");
        taken_.insert(key);
        return *it;
    }

    void Done() const {
        for (auto it = object_.begin(); it != object_.end(); ++it)
            if (taken_.count(it.key()) == 0) Fail(Name() + " has the unknown field " + Json(it.key()).dump());
    }

private:
    const Json& object_;
    std::string path_;
    std::string root_;
    std::set<std::string> taken_;
};

}  // namespace designer
