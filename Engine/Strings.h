#pragma once
// The game's texts in one language, by key: Content/Assets/Strings/CODE.json, one file a language.
// English is the reference: every other file holds exactly its keys, with the same placeholders
// ("{0}", "{1}"), or loading it fails and says which key is wrong.
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class Strings {
public:
    struct Language {
        std::string_view code;  // "de"
        std::string_view name;  // as its speakers write it: "Deutsch"
    };
    // In the order the options go through them; English first.
    static const std::vector<Language>& Languages();
    static const Language* FindLanguage(std::string_view code);

    // Reads `dir`/en.json and `dir`/`code`.json; throws std::runtime_error naming the file and the key
    // at fault, std::invalid_argument for a language we do not ship.
    static Strings Load(const std::string& dir, std::string_view code);
    // Checks one language's texts against English's, as Load does; throws the same way.
    static Strings FromTexts(std::string_view code, std::map<std::string, std::string, std::less<>> texts,
                             const std::map<std::string, std::string, std::less<>>& english, const std::string& file);

    const std::string& language() const { return language_; }
    bool empty() const { return texts_.empty(); }
    // Throws std::out_of_range naming the key when this table lacks it.
    const std::string& Get(std::string_view key) const;
    // For texts of the designers' data, which may name something no file translates yet.
    const std::string& GetOr(std::string_view key, const std::string& fallback) const;
    // The text with "{0}", "{1}"... replaced by `args` in order.
    std::string Format(std::string_view key, std::initializer_list<std::string_view> args) const;
    // A count with its noun: `key`.one, `key`.few or `key`.many, as this language's plural rule picks
    // for `n` ("1 star", "3 звезды", "5 звёзд"), with "{0}" replaced by `n`.
    std::string FormatCount(std::string_view key, long long n) const;
    const std::map<std::string, std::string, std::less<>>& texts() const { return texts_; }

private:
    std::string language_;
    std::map<std::string, std::string, std::less<>> texts_;
};
