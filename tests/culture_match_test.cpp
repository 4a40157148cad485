#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/CultureMatch.h"

TEST(CultureMatch, PicksByPreferenceExactOrLanguageElseEnUS) {
    struct Case {
        std::vector<std::string> tags;
        const char* expected;
    };
    const Case cases[] = {
        {{"de-DE"}, "de-DE"},
        {{"en-GB", "de-DE"}, "en-GB"},
        {{"de-AT"}, "de-DE"},  // same language, a region we lack
        {{"en-AU"}, "en-US"},  // the language's main culture, not en-GB
        {{"fr"}, "fr-FR"},     // language only
        {{"ja_jp"}, "ja-JP"},  // POSIX form, any case
        {{"RU-ru"}, "ru-RU"},
        {{"nl-NL", "fr-CA"}, "fr-FR"},  // the first tag that fits at all
        {{"en-US", "de-DE"}, "en-US"},  // preference order wins over a later exact match
        {{"zh-Hant-TW"}, "en-US"},
        {{"", "pt-BR"}, "en-US"},
        {{}, "en-US"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& t : c.tags) joined += "[" + t + "]";
        EXPECT_EQ(MatchCulture(c.tags).name, c.expected) << joined;
    }
}

TEST(CultureMatch, TheTextsFollowTheFirstLanguageWeShipElseEnglish) {
    struct Case {
        std::vector<std::string> tags;
        const char* expected;
    };
    const Case cases[] = {
        {{"pt-BR"}, "pt"},          {{"es_MX.UTF-8"}, "es"}, {{"nl-NL", "ru-RU"}, "ru"},
        {{"en-GB", "de-DE"}, "en"}, {{"ja-JP"}, "en"},       {{}, "en"},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchLanguage(c.tags), c.expected) << (c.tags.empty() ? "" : c.tags[0]);
}
