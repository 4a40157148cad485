// The texts of every language: checked against English when loaded, chosen in the options, kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "Engine/Strings.h"
#include "Scripts/UI/BaseWindow.h"
#include "Scripts/UI/LanguageButton.h"
#include "tests/GameFixture.h"
#include "tests/TempDir.h"

namespace {
using Texts = std::map<std::string, std::string, std::less<>>;

// The first character of `text` that the page's fonts do not keep (BUSKER_WEB_GLYPHS): the page would
// show a replacement sign for it. 0 when there is none.
char32_t NotInThePagesFonts(const std::string& text) {
    // The list is parsed on the first call only and shared by later ones. It is split at commas
    // into entries such as U+0020-007E or U+00E9; substr(2) drops the two-character prefix, and
    // the numbers are read as hexadecimal.
    static const std::vector<std::pair<char32_t, char32_t>> kept = [] {
        std::vector<std::pair<char32_t, char32_t>> ranges;
        std::istringstream list(BUSKER_WEB_GLYPHS);
        for (std::string range; std::getline(list, range, ',');) {
            const size_t dash = range.find('-');
            // Without a dash, find gives npos, and npos - 2 is still longer than any entry, so
            // substr takes the rest of it and the range holds a single character.
            const auto from = static_cast<char32_t>(std::stoul(range.substr(2, dash - 2), nullptr, 16));
            ranges.emplace_back(from,
                                dash == std::string::npos ? from : std::stoul(range.substr(dash + 1), nullptr, 16));
        }
        return ranges;
    }();
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte of a UTF-8 sequence tells its length: below 0x80 one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four.
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask drops the length bits of the lead byte, and each following byte adds six bits.
        // For é, the bytes C3 A9: 0xC3 & 0x1F is 3, then 3 << 6 | 0x29 gives 0xE9. The bound on i
        // + k stops a sequence cut off at the end of the text from reading past it.
        char32_t c = n == 1 ? lead : lead & (0x3F >> (n - 1));
        for (size_t k = 1; k < n && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        i += n;
        // A line break draws nothing, so it needs no glyph.
        if (c != '\n' && std::none_of(kept.begin(), kept.end(), [c](auto r) { return c >= r.first && c <= r.second; }))
            return c;
    }
    return 0;
}

TEST(Strings, EveryShippedLanguageHasEveryKeyOfEnglishWithItsPlaceholders) {
    const Strings english = Strings::Load(BUSKER_ASSETS_DIR "/Strings", "en");
    for (const Strings::Language& l : Strings::Languages()) {
        // Declared outside the assertion because the macro runs its statement in a block of its
        // own, and the checks below still need the loaded texts.
        Strings s;
        ASSERT_NO_THROW(s = Strings::Load(BUSKER_ASSETS_DIR "/Strings", l.code)) << l.code;
        EXPECT_EQ(s.texts().size(), english.texts().size()) << l.code;
        EXPECT_EQ(s.Get("language.name"), l.name);
    }
    // An unknown code is a different error from a text that differs from English, which throws
    // std::runtime_error.
    EXPECT_THROW(Strings::Load(BUSKER_ASSETS_DIR "/Strings", "xx"), std::invalid_argument);
}

// Russian has three forms, chosen by the last two digits: 11 to 14 take the form of 5, otherwise a
// last digit of 1 takes the singular and 2 to 4 the form of 3. So 21 goes with 1, while 112 goes
// with 12. French counts 0 as singular, English does not.
TEST(Strings, ACountTakesTheFormItsLanguageAsksFor) {
    struct Case {
        const char* language;
        long long n;
        const char* says;
    } cases[] = {
        {"en", 1, "1 star"},      {"en", 0, "0 stars"},    {"en", 3, "3 stars"},    {"fr", 0, "0 étoile"},
        {"fr", 2, "2 étoiles"},   {"ru", 1, "1 звезда"},   {"ru", 21, "21 звезда"}, {"ru", 11, "11 звёзд"},
        {"ru", 3, "3 звезды"},    {"ru", 24, "24 звезды"}, {"ru", 12, "12 звёзд"},  {"ru", 5, "5 звёзд"},
        {"ru", 112, "112 звёзд"}, {"ru", 0, "0 звёзд"},    {"de", 1, "1 Stern"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strings::Load(BUSKER_ASSETS_DIR "/Strings", c.language).FormatCount("stars", c.n), c.says)
            << c.language << " " << c.n;
}

// The four cases are a key left out, a key English lacks, a placeholder dropped and a placeholder
// with another number.
TEST(Strings, ALanguageThatDiffersFromEnglishIsRefusedNamingTheKey) {
    const Texts english = {{"a", "Lvl {0}"}, {"b", "Hi"}};
    struct Case {
        Texts texts;
        const char* says;
    } cases[] = {
        {{{"a", "Niv. {0}"}}, "lacks \"b\""},
        {{{"a", "Niv. {0}"}, {"b", "Salut"}, {"c", "?"}}, "\"c\" is not a key"},
        {{{"a", "Niv."}, {"b", "Salut"}}, "\"a\" must use the placeholders"},
        {{{"a", "Niv. {1}"}, {"b", "Salut"}}, "\"a\" must use the placeholders"},
    };
    for (const Case& c : cases) {
        try {
            Strings::FromTexts("fr", c.texts, english, "fr.json");
            // Reached only when nothing was thrown; without it an accepted text would pass
            // unnoticed.
            ADD_FAILURE() << c.says << ": accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // A translation may reorder its placeholders, since they are filled by number: {1} becomes y
    // and both {0} become x.
    const Strings fr = Strings::FromTexts("fr", {{"a", "{1}, {0} et {0}"}, {"b", "Salut"}},
                                          {{"a", "{0} {1} {0}"}, {"b", "Hi"}}, "fr.json");
    EXPECT_EQ(fr.Format("a", {"x", "y"}), "y, x et x");
    EXPECT_THROW(fr.Get("missing"), std::out_of_range);
    EXPECT_EQ(fr.GetOr("missing", "Old Town"), "Old Town");
}

class LanguageTest : public GameFixture {};

// Every text of every language, and every label the interface builds, in glyphs the page's fonts keep.
TEST_F(LanguageTest, EveryTextIsWrittenInGlyphsThePagesFontsKeep) {
    for (const Strings::Language& l : Strings::Languages()) {
        const Strings strings = Strings::Load(BUSKER_ASSETS_DIR "/Strings", l.code);
        for (const auto& [key, text] : strings.texts()) EXPECT_EQ(NotInThePagesFonts(text), 0u) << l.code << " " << key;
    }
    StartGame();
    std::vector<Text*> labels;
    app().scene().FindObjectsOfType(labels, true);
    // Guards the loop below, which would pass without checking anything if no labels were found.
    ASSERT_GT(labels.size(), 100u);
    for (const Text* label : labels) EXPECT_EQ(NotInThePagesFonts(label->text), 0u) << label->gameObject().name();
}

TEST_F(LanguageTest, ThePlayersLanguageRebuildsTheScreenKeepsTheGameAndOutlivesARestart) {
    TempDir data("busker-language");
    StartGame(nullptr, data.path().string());
    Do("dev MainWindow AddMoney\nstep\nclick LevelSpeed\nstep");
    // Taken after the purchase and before the language changes, so the comparison below covers the
    // rebuild alone.
    const auto money = State()["money"];
    auto text = [&](const char* path) { return nlohmann::json::parse(Do(std::string("get ") + path))["text"]; };
    EXPECT_EQ(text("Tutor1/Text"), "TAP TO SPEED UP!");
    Do("click OptionsButton\nclick LanguageButton\nstep\nstep");
    EXPECT_EQ(text("Tutor1/Text"), "TIPPEN FÜR MEHR TEMPO!");
    EXPECT_EQ(text("LanguageButton/Caption"), "Deutsch");
    // The level bought above still shows on the rebuilt label.
    EXPECT_EQ(text("LableLevelOSpeed"), "Lvl 2");
    EXPECT_EQ(State()["money"], money);
    // The driver prints the stored value as JSON, so the quotes belong to the expected text.
    EXPECT_EQ(Do("store get language"), "\"de\"\n");
    // The options stay open on the new screen, so the next language is one press away.
    EXPECT_TRUE(nlohmann::json::parse(Do("get LanguageButton"))["active"]);
    Do("restart\nstep");
    EXPECT_EQ(text("LevelSpeed/Title"), "TEMPO");
    // Round the six and back to English.
    Do("click OptionsButton");
    // One press already led from English to German, so five more complete the circle of six.
    // Adding a language changes this count.
    for (int i = 0; i < 5; ++i) Do("click LanguageButton\nstep\nstep");
    EXPECT_EQ(text("LanguageButton/Caption"), "English");
    EXPECT_EQ(text("LevelSpeed/Title"), "SPEED");
}

// The designers' milestones and the windows the page's news tells of: no language falls back to English.
TEST_F(LanguageTest, EveryShippedMilestoneAndWindowIsNamedInEveryLanguage) {
    StartGame();
    std::vector<BaseWindow*> windows;
    app().scene().FindObjectsOfType(windows, true);
    ASSERT_GE(windows.size(), 8u);
    for (const Strings::Language& l : Strings::Languages()) {
        const Strings s = Strings::Load(BUSKER_ASSETS_DIR "/Strings", l.code);
        for (const MilestoneStaticData& m : mm().Progression.Milestones) {
            const std::string key = "milestone." + m.Name;
            // Looked up directly, as GetOr would hide a gap behind its fallback. Loading compares
            // a language with English only, so a milestone missing from every language would show
            // up just here.
            EXPECT_TRUE(s.texts().count(key)) << l.code << " " << key;
            if (l.code == "en") EXPECT_EQ(s.GetOr(key, ""), m.Text) << key;
        }
        // The key is built from the window's object name, so renaming that object means renaming
        // its key in every language.
        for (const BaseWindow* w : windows)
            EXPECT_TRUE(s.texts().count("reader.opened." + w->gameObject().name()))
                << l.code << " " << w->gameObject().name();
    }
    // The window and the banner show them.
    Do("click OptionsButton\nclick LanguageButton\nstep\nstep\nclick MilestonesButton\nstep");
    EXPECT_EQ(nlohmann::json::parse(Do("get MilestonesWindow/Milestone0/Goal"))["text"], "100 Münzen fangen");
    Do("click MilestonesWindow/CloseButton\nrun 1");
    // Ten taps are the goal of the milestone whose banner is read below.
    for (int i = 0; i < 10; ++i) Do("tap 540 900");
    Do("run 1.1");
    EXPECT_EQ(nlohmann::json::parse(Do("get MilestoneBanner/Banner/BannerText"))["text"],
              "Meilenstein! Straße 10-mal antippen\n+1 Stern für die nächste Tour");
}

TEST_F(LanguageTest, AStoredLanguageWeDoNotShipLeavesTheDevicesOne) {
    TempDir data("busker-language");
    StartGame(nullptr, data.path().string());
    // The code is stored before the restart because the new start is what has to cope with it.
    Do("store set language xx\nrestart\nstep");
    EXPECT_EQ(nlohmann::json::parse(Do("get Tutor1/Text"))["text"], "TAP TO SPEED UP!");
}

}  // namespace
