/*
 * Loads one language's texts from JSON and hands them out by key, with numbered placeholders
 * filled in. Load reads the English file as the reference, and FromTexts checks the chosen
 * language against it before building the Strings, so both tables have the same keys. Format
 * fetches its pattern through Get, and FormatCount first adds a plural suffix to the key and then
 * goes through Format.
 */
#include "Engine/Strings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {
using Texts = std::map<std::string, std::string, std::less<>>;

Texts ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + " cannot be read");
    std::stringstream all;
    // An empty file leaves `all` empty, which the parser rejects, so it is reported as not being
    // JSON.
    all << in.rdbuf();
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(all.str());
    } catch (const nlohmann::json::exception& e) { throw std::runtime_error(path + " is not JSON: " + e.what()); }
    if (!j.is_object()) throw std::runtime_error(path + " must be one object of key: text");
    Texts texts;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (!it.value().is_string()) throw std::runtime_error(path + ": \"" + it.key() + "\" must be a text");
        std::string text = it.value().get<std::string>();
        if (text.empty()) throw std::runtime_error(path + ": \"" + it.key() + "\" is empty");
        texts.emplace(it.key(), std::move(text));
    }
    return texts;
}

// The placeholders a text uses, "{0}" as 0.
std::multiset<int> Placeholders(const std::string& text) {
    // A multiset ignores order but counts repeats: "{1} {0}" matches "{0} {1}", while "{0} {0}"
    // does not match "{0}".
    std::multiset<int> found;
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1)) {
        size_t end = text.find('}', at);
        // Only a single digit between the braces counts, so "{12}" is passed over. The distance
        // test comes first and also covers a missing '}'.
        if (end == at + 2 && text[at + 1] >= '0' && text[at + 1] <= '9') found.insert(text[at + 1] - '0');
    }
    return found;
}
}  // namespace

const std::vector<Strings::Language>& Strings::Languages() {
    // Static, so the pointers FindLanguage returns into it stay valid.
    static const std::vector<Language> languages = {
        {"en", "English"}, {"de", "Deutsch"},   {"fr", "Français"},
        {"es", "Español"}, {"pt", "Português"}, {"ru", "Русский"},
    };
    return languages;
}

const Strings::Language* Strings::FindLanguage(std::string_view code) {
    for (const Language& l : Languages())
        if (l.code == code) return &l;
    return nullptr;
}

Strings Strings::Load(const std::string& dir, std::string_view code) {
    if (!FindLanguage(code)) throw std::invalid_argument("no texts in the language \"" + std::string(code) + "\"");
    const Texts english = ReadFile(dir + "/en.json");
    const std::string file = dir + "/" + std::string(code) + ".json";
    return FromTexts(code, code == "en" ? english : ReadFile(file), english, file);
}

Strings Strings::FromTexts(std::string_view code, Texts texts, const Texts& english, const std::string& file) {
    // This pass finds missing keys and differing placeholders, the next one finds surplus keys;
    // only together do they prove the key sets equal.
    for (const auto& [key, text] : english) {
        auto it = texts.find(key);
        if (it == texts.end()) throw std::runtime_error(file + " lacks \"" + key + "\"");
        if (Placeholders(it->second) != Placeholders(text))
            throw std::runtime_error(file + ": \"" + key + "\" must use the placeholders of the English text");
    }
    for (const auto& [key, text] : texts)
        if (!english.count(key)) throw std::runtime_error(file + ": \"" + key + "\" is not a key of the English texts");
    Strings s;
    s.language_ = std::string(code);
    s.texts_ = std::move(texts);
    return s;
}

const std::string& Strings::Get(std::string_view key) const {
    auto it = texts_.find(key);
    if (it == texts_.end()) throw std::out_of_range("no text \"" + std::string(key) + "\" in " + language_);
    return it->second;
}

const std::string& Strings::GetOr(std::string_view key, const std::string& fallback) const {
    auto it = texts_.find(key);
    // Returns a reference to the caller's own `fallback`, so a temporary passed there must not be
    // used after the calling statement.
    return it == texts_.end() ? fallback : it->second;
}

namespace {
// The plural categories our languages tell apart; English's "few" is its "many".
std::string_view PluralSuffix(std::string_view language, long long n) {
    const long long a = n < 0 ? -n : n;
    if (language == "ru") {
        // The last digit decides, except for the teens: 21 takes ".one" but 11 takes ".many", and
        // 22 takes ".few" but 12 and 112 take ".many".
        if (a % 10 == 1 && a % 100 != 11) return ".one";
        if (a % 10 >= 2 && a % 10 <= 4 && (a % 100 < 12 || a % 100 > 14)) return ".few";
        return ".many";
    }
    // French takes the singular for none too: "0 étoile".
    if (language == "fr") return a <= 1 ? ".one" : ".many";
    return a == 1 ? ".one" : ".many";
}
}  // namespace

std::string Strings::FormatCount(std::string_view key, long long n) const {
    std::string full(key);
    // For 3 in Russian the key gains ".few"; if the table lacks the joined key, Get throws.
    full += PluralSuffix(language_, n);
    return Format(full, {std::to_string(n)});
}

std::string Strings::Format(std::string_view key, std::initializer_list<std::string_view> args) const {
    const std::string& pattern = Get(key);
    // No reserve: a short result ("Lvl 12") stays in the string itself, so a frame that shows one
    // allocates nothing.
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // A character below '0' wraps to a huge value here, and the last character gets
        // `args.size()`; either way the bound check below fails and the character is copied as it
        // is.
        const size_t n = i + 1 < pattern.size() ? size_t(pattern[i + 1] - '0') : args.size();
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && n < args.size()) {
            out += *(args.begin() + n);
            // Together with the loop's own step this passes the whole placeholder: in "Lvl {0}"
            // the brace is at 4, `i` becomes 6 and the loop ends at 7. Inserted text is not
            // searched for placeholders.
            i += 2;
        } else {
            // A placeholder without an argument also ends up here, so "{1}" with one argument
            // stays in the result.
            out += pattern[i];
        }
    }
    return out;
}
