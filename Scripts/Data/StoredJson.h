#pragma once
// The game's own JSON read back from the store (the save, the progress beside it): parsed whole, and
// every value refused by its path, so that the log and the player's notice say what was wrong.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace stored {

using Json = nlohmann::ordered_json;

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A value as a message shows it: short.
inline std::string Shown(const Json& value) {
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

[[noreturn]] inline void Refuse(const std::string& path, const Json& value, const std::string& rule) {
    throw ReadError(path + " is " + Shown(value) + "; it must be " + rule);
}

inline std::string Join(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

// `what` names the text in messages ("the save").
inline Json ParseObject(std::string_view text, const std::string& what) {
    // The parser takes a NUL for the end of the text, so a good text followed by anything would read as
    // good, and the rest would be lost at the next write.
    if (text.find('\0') != std::string_view::npos) throw ReadError(what + " is not JSON: it holds a NUL character");
    // Nothing stored nests more than four levels; a text nested thousands deep would take as deep a stack
    // to copy, write out or take apart, so it is refused while it is read.
    constexpr int kMaxDepth = 64;
    auto shallow = [&what](int depth, Json::parse_event_t, Json&) {
        if (depth > kMaxDepth)
            throw ReadError(what + " is not JSON: it nests more than " + std::to_string(kMaxDepth) + " levels deep");
        return true;
    };
    Json j;
    try {
        j = Json::parse(text.begin(), text.end(), shallow);
    } catch (const Json::exception& e) { throw ReadError(what + " is not JSON: " + e.what()); }
    if (!j.is_object()) Refuse(what, j, "a JSON object");
    return j;
}

// One object's fields by name. Each getter leaves `out` as it is when the key is absent.
class Reader {
public:
    Reader(const Json& object, std::string path) : object_(object), path_(std::move(path)) {}

    const Json* Find(const char* key) const {
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }
    std::string PathOf(const char* key) const { return Join(path_, key); }
    [[noreturn]] void Refuse(const char* key, const Json& value, const std::string& rule) const {
        stored::Refuse(PathOf(key), value, rule);
    }

    void Bool(const char* key, bool& out) const {
        if (const Json* v = Find(key)) {
            if (!v->is_boolean()) Refuse(key, *v, "true or false");
            out = v->get<bool>();
        }
    }

private:
    const Json& object_;
    std::string path_;
};

}  // namespace stored
