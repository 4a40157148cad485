#include "Host/CultureMatch.h"

#include <cctype>

#include "Engine/Strings.h"

namespace {
// "pt_br" -> "pt-BR": the language in lower case, the region in upper case, '-' between.
std::string Normalize(const std::string& tag) {
    std::string out;
    bool inLanguage = true;
    for (char c : tag) {
        if (c == '_' || c == '-') {
            if (!inLanguage) break;  // scripts and variants beyond the region are not in our table
            inLanguage = false;
            out += '-';
            continue;
        }
        unsigned char u = static_cast<unsigned char>(c);
        out += static_cast<char>(inLanguage ? std::tolower(u) : std::toupper(u));
    }
    return out;
}

std::string LanguageOf(const std::string& name) { return name.substr(0, name.find('-')); }
}  // namespace

const Culture& MatchCulture(const std::vector<std::string>& languageTags) {
    for (const std::string& raw : languageTags) {
        const std::string tag = Normalize(raw);
        if (tag.empty()) continue;
        if (const Culture* exact = Culture::Find(tag)) return *exact;
        const std::string language = LanguageOf(tag);
        // The table lists each language's main culture first.
        for (const Culture& c : Culture::All())
            if (LanguageOf(c.name) == language) return c;
    }
    return Culture::EnUS();
}

std::string MatchLanguage(const std::vector<std::string>& languageTags) {
    for (const std::string& raw : languageTags) {
        const std::string language = LanguageOf(Normalize(raw));
        if (Strings::FindLanguage(language)) return language;
    }
    return "en";
}
