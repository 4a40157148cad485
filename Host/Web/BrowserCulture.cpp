/*
 * Carries the browser's language tags across as one newline-joined text, splits it back into a
 * list and lets the matchers choose; nothing is cached, so each call asks the browser afresh.
 */
#include "Host/Web/BrowserCulture.h"

#include <emscripten.h>

#include <sstream>

#include "Host/CultureMatch.h"
#include "Host/Web/JsText.h"

namespace {
// The tags one a line, most preferred first.
// clang-format off
EM_JS(char*, busker_languages, (), {
    var tags = [];
    try {
        if (navigator.languages && navigator.languages.length) tags = Array.from(navigator.languages);
        else if (navigator.language) tags = [navigator.language];
    } catch (e) {
    }
    var text = tags.join("\n");
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});
// clang-format on

std::vector<std::string> BrowserLanguageTags() {
    JsText text(busker_languages());
    std::vector<std::string> tags;
    std::istringstream lines(text.get());
    // An empty text yields no line, so a browser naming no language gives an empty list, not one
    // empty tag.
    for (std::string line; std::getline(lines, line);) tags.push_back(line);
    return tags;
}
}  // namespace

const Culture& BrowserCulture() { return MatchCulture(BrowserLanguageTags()); }

std::string BrowserLanguage() { return MatchLanguage(BrowserLanguageTags()); }
