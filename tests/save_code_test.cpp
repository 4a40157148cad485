/*
 * Checks the text codes that carry a save from one game to another. A save is encoded into a code
 * and decoded again against the game's own data files. The result holds either a save, with its
 * progress and game version, or a refusal with an error, a reason key and details. The tests go
 * from the checksum, through whole codes and damaged ones, to codes whose checksum holds but whose
 * contents break the rules. Both refusal tables also pass each result to a helper that compares
 * the error with the game's English and German texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Scripts/Data/Crc32.h"
#include "Scripts/Data/Progression.h"
#include "Engine/Strings.h"
#include "Engine/Version.h"
#include "Scripts/Data/SaveCode.h"
#include "Scripts/Data/StaticData.h"

namespace {

const std::string kNotACode = "This is not a Busker save code.";
const std::string kDamaged = "This code has been changed or damaged. Copy it again and paste all of it.";
const std::string kTruncated = "This code is incomplete. Copy it again and paste all of it.";
const std::string kUnusable = "This code holds a save the game cannot use: ";

// Loaded on the first call and kept for the rest of the run, since one test decodes thousands of
// codes against it.
const StaticData& Config() {
    static const StaticData config = StaticData::LoadFile(std::string(BUSKER_ASSETS_DIR) + "/StaticData.json");
    return config;
}

const Progression& Tours() {
    static const Progression progression = Progression::LoadFile(std::string(BUSKER_ASSETS_DIR) + "/Progression.json");
    return progression;
}

// The player reads a refusal from the game's texts: in English exactly the driver's sentence, and in
// another language a sentence of its own around the same details.
void ReadsAsTheTextsSayIt(const SaveCodeResult& r, const std::string& what) {
    static const Strings english = Strings::Load(BUSKER_ASSETS_DIR "/Strings", "en");
    static const Strings german = Strings::Load(BUSKER_ASSETS_DIR "/Strings", "de");
    // A reason may carry fewer than two details, and the missing ones become empty text, so Format
    // gets two arguments either way. The views point into r, which outlives both calls.
    auto detail = [&](size_t i) { return i < r.details.size() ? std::string_view(r.details[i]) : ""; };
    EXPECT_EQ(english.Format(r.reason, {detail(0), detail(1)}), r.error) << what;
    const std::string inGerman = german.Format(r.reason, {detail(0), detail(1)});
    // Equal text here would mean that the German entry still holds the English sentence.
    EXPECT_NE(inGerman, r.error) << what;
    // Details such as field names and numbers are not translated, so each must turn up unchanged
    // inside the German sentence.
    for (const std::string& d : r.details) EXPECT_NE(inGerman.find(d), std::string::npos) << what;
}

// A save far from the defaults in every field.
SaveData Played() {
    // The refusal tests edit this save's JSON by searching for a key with its value, so some
    // values here must stay unique. Changing one can make a row further down hit another world or
    // find nothing.
    SaveData s = SaveData::CreateEmpty();
    s.Player = {true, true, false};
    s.CurrentWorld = 2;
    // One third has no exact binary or short decimal form, so a writer that dropped digits would
    // fail the round trip.
    s.Worlds[0].Money = 1.0 / 3;
    s.Worlds[1].Money = 123456789012.25;
    // The one world with no money: "Money":0.0 therefore names Worlds[2] in the edits below.
    s.Worlds[2].Money = 0;
    s.Worlds[0].Upgrades = {4, 3, 2};
    // The 5 for LevelFans occurs in this world alone, as the 3 for LevelSpeed does in Worlds[0].
    s.Worlds[2].Upgrades = {1, 0, 5};
    s.Settings = {false, 0};
    s.LastTimePlay = "12/23/2026 9:41:07 PM";
    s.Experience = 98765.4321;
    s.PlayerLevel = 17;
    return s;
}

// Eight bytes a step must give what a byte at a time gives, for every length and tail.
TEST(Crc32, EightBytesAStepGiveTheBytewiseChecksum) {
    // The standard check value of CRC-32, which rules out the implementation and the loop below
    // sharing the same mistake.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    // With no bytes, the starting value of all ones meets the final inversion and gives zero.
    EXPECT_EQ(Crc32(""), 0u);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::vector<uint8_t> bytes(300);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    // Starts 1 and 3 put the data off an eight-byte boundary. The step is 1 up to size 15, so
    // sizes 0 to 16 are all tried, and then grows: 16 is followed by 18, and 32 by 35 after it is
    // passed in steps of two.
    for (size_t start : {0u, 1u, 3u})
        for (size_t size = 0; start + size <= bytes.size(); size += 1 + size / 16) {
            // The plain reference: one bit at a time with the reflected polynomial, inverted at
            // the end as CRC-32 asks.
            uint32_t c = 0xFFFFFFFFu;
            for (size_t i = start; i < start + size; ++i) {
                c ^= bytes[i];
                for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            ASSERT_EQ(Crc32(bytes.data() + start, size), c ^ 0xFFFFFFFFu) << start << " " << size;
        }
}

TEST(SaveCode, RoundTripsEveryFieldInTheUrlSafeAlphabet) {
    SaveData save = Played();
    std::string code = SaveCode::Encode(save, {});
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // code begins with BSK.
    EXPECT_EQ(code.rfind("BSK", 0), 0u);
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    // Shorter than the JSON itself: the keys repeat for every world.
    EXPECT_LT(code.size(), save.ToJson().size() + ProgressData{}.ToJson().size());

    SaveCodeResult r = SaveCode::Decode(code, Config(), Tours());
    ASSERT_TRUE(r.save) << r.error;
    EXPECT_EQ(*r.save, save);
    EXPECT_EQ(r.gameVersion, BuskerVersion());
    // Encoding the decoded parts again must give the same characters, which also covers the
    // progress, not compared on its own here.
    EXPECT_EQ(SaveCode::Encode(*r.save, *r.progress), code);
    // Another game's version travels with its code; a code without one is as good.
    EXPECT_EQ(SaveCode::Decode(SaveCode::Encode(save, {}, "1.2.10"), Config(), Tours()).gameVersion, "1.2.10");
    // The contents are lines: the save's JSON, then the progress JSON. Leaving out the version
    // line gives an empty gameVersion, not a refusal.
    const std::string bare = save.ToJson() + "\n" + ProgressData{}.ToJson();
    SaveCodeResult unversioned = SaveCode::Decode(SaveCode::EncodeJson(bare, 2), Config(), Tours());
    EXPECT_TRUE(unversioned.save) << unversioned.error;
    EXPECT_EQ(unversioned.gameVersion, "");
    // A third line that is no version number refuses the whole code, although the save and
    // progress before it are good.
    EXPECT_FALSE(SaveCode::Decode(SaveCode::EncodeJson(bare + "\n<script>", 2), Config(), Tours()).save);

    // A chat message that wrapped the code, and the blanks around a paste, do not matter.
    std::string wrapped = "  " + code.substr(0, 40) + "\n" + code.substr(40, 40) + "\r\n " + code.substr(80) + "\n";
    // The wrapped text has both kinds of line break and blanks at the start, middle and end.
    // Cutting at 80 needs a code of at least that length, or substr throws.
    r = SaveCode::Decode(wrapped, Config(), Tours());
    ASSERT_TRUE(r.save) << r.error;
    EXPECT_EQ(*r.save, save);
}

struct Refusal {
    const char* what;
    // A finished code in the first table; in the second, the bare JSON that the loop encodes
    // before decoding it.
    std::string code;
    std::string message;  // the whole message, or its start when it ends in ": "
};

TEST(SaveCode, RefusesWhatIsNotAWholeCodeOfOurs) {
    const std::string code = SaveCode::Encode(Played(), {});
    std::string flipped = code;
    // Picks y where an x already stands, so the character is certain to change.
    flipped[code.size() / 2] = flipped[code.size() / 2] == 'x' ? 'y' : 'x';
    // The length is given because a zero byte follows the prefix, and a plain literal would end
    // there.
    std::string binary("BSK\0\x01\xff\xfe\x89PNG\r\n", 13);
    // Rows built with EncodeJson or EncodeBody get a matching checksum, so they reach the later
    // checks on version, length and body. The limits come from SaveCode's constants: the over-long
    // save exceeds kMaxSaveLength by one byte, and the newer version is kVersion plus one.
    const std::vector<Refusal> cases = {
        {"empty", "", "Paste a save code first."},
        {"blank", " \n\t", "Paste a save code first."},
        {"truncated", code.substr(0, code.size() - 6), kTruncated},
        {"one character changed", flipped, kDamaged},
        {"four characters added", code + "AAAA", kDamaged},
        {"binary", binary, kNotACode},
        {"another prefix", "XYZ" + code.substr(3), kNotACode},
        {"5 MB", std::string(5 * 1024 * 1024, 'A'), "This code is far too long to be a Busker save code."},
        {"newer version", SaveCode::EncodeJson(Played().ToJson(), SaveCode::kVersion + 1),
         "This code comes from a newer version of Busker. Update the game to import it."},
        {"version zero", SaveCode::EncodeJson(Played().ToJson(), 0), kNotACode},
        {"over-long save", SaveCode::EncodeJson(std::string(SaveCode::kMaxSaveLength + 1, ' ')),
         "This code does not hold a readable save."},
        // Whole and checksummed, but the body is no compressed save, or not of the size it claims.
        {"body of noise", SaveCode::EncodeBody("\x07\xff\x00garbage", 40), "This code does not hold a readable save."},
        {"claims more than it holds", SaveCode::EncodeBody("", 12), "This code does not hold a readable save."},
    };
    for (const Refusal& c : cases) {
        SaveCodeResult r = SaveCode::Decode(c.code, Config(), Tours());
        EXPECT_FALSE(r.save) << c.what;
        EXPECT_EQ(r.error, c.message) << c.what;
        ReadsAsTheTextsSayIt(r, c.what);
    }
}

TEST(SaveCode, NoCutAndNoSingleChangedCharacterPasses) {
    const std::string code = SaveCode::Encode(Played(), {});
    // Starts at 3 because a shorter cut loses part of the BSK prefix and is no longer known as a
    // code. The bare prefix already counts as incomplete.
    for (size_t n = 3; n < code.size(); ++n) {
        SaveCodeResult r = SaveCode::Decode(code.substr(0, n), Config(), Tours());
        EXPECT_FALSE(r.save) << "cut at " << n;
        EXPECT_EQ(r.error, kTruncated) << "cut at " << n;
    }
    // The last character included: its low bits are not part of any byte.
    for (size_t i = 0; i < code.size(); ++i)
        for (char c : {'A', 'f', '9', '_', '-'}) {
            // Putting the same character back would leave a good code, which must decode.
            if (code[i] == c) continue;
            std::string changed = code;
            changed[i] = c;
            // The message is not compared, as it depends on the place: a changed prefix reads as
            // no code at all, a change in the middle as damage.
            EXPECT_FALSE(SaveCode::Decode(changed, Config(), Tours()).save) << "position " << i << " to " << c;
        }
}

// Codes with a valid checksum can be made by anyone: what they hold is checked as a stored save is,
// and against the game's limits.
TEST(SaveCode, RefusesHostileSavesInsideAValidChecksum) {
    // Swaps the first match of a key and value in the played save's JSON. If the text is gone, the
    // expectation names it and replace then throws, so a row cannot quietly test an unedited save.
    auto with = [](const std::string& from, const std::string& to) {
        std::string json = Played().ToJson();
        size_t at = json.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return json.replace(at, from.size(), to);
    };
    // Two layers refuse here. Wrong types and shapes stop the reading and name one field with its
    // value, while values that read well but break the game's limits are gathered into one list.
    // So 1e400, too large for a double, is not JSON, but 1e300 is out of range. 4294967296 is 2^32
    // and would become 0 if cut to 32 bits, so it must be refused before that. The last row lists
    // Experience first although the JSON has PlayerLevel first.
    const std::vector<Refusal> cases = {
        {"not JSON", "{\"Player\":", kUnusable + "the save is not JSON: "},
        {"not an object", "[1,2,3]", kUnusable + "the save is [1,2,3]; it must be a JSON object."},
        {"deep nesting", "{\"Worlds\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
         kUnusable + "the save is not JSON: "},
        {"two worlds", "{\"Worlds\":[{},{}]}", kUnusable + "Worlds is [{},{}]; it must be an array of 3 worlds."},
        {"no such world", with("\"CurrentWorld\":2", "\"CurrentWorld\":3"), kUnusable + "CurrentWorld is 3; "},
        {"money as text", with("\"Money\":0.0", "\"Money\":\"lots\""), kUnusable + "Worlds[2].Money is \"lots\"; "},
        {"infinite money", with("\"Money\":0.0", "\"Money\":1e400"), kUnusable + "the save is not JSON: "},
        {"negative money", with("\"Money\":0.0", "\"Money\":-5"),
         kUnusable + "these values are out of range: Worlds[2].Money."},
        {"money past 2^63", with("\"Money\":0.0", "\"Money\":1e300"),
         kUnusable + "these values are out of range: Worlds[2].Money."},
        {"level over the cap", with("\"LevelFans\":5", "\"LevelFans\":9999"),
         kUnusable + "these values are out of range: Worlds[2].Upgrades.LevelFans."},
        {"negative level", with("\"LevelSpeed\":3", "\"LevelSpeed\":-1"),
         kUnusable + "these values are out of range: Worlds[0].Upgrades.LevelSpeed."},
        {"level past 32 bits", with("\"PlayerLevel\":17", "\"PlayerLevel\":4294967296"),
         kUnusable + "PlayerLevel is 4294967296; it must be a 32-bit integer."},
        {"negative player level", with("\"PlayerLevel\":17", "\"PlayerLevel\":-2"),
         kUnusable + "these values are out of range: PlayerLevel."},
        {"player level past the last", with("\"PlayerLevel\":17", "\"PlayerLevel\":100000"),
         kUnusable + "these values are out of range: PlayerLevel."},
        {"negative experience", with("\"Experience\":98765.4321", "\"Experience\":-1"),
         kUnusable + "these values are out of range: Experience."},
        {"music out of range", with("\"Music\":0.0", "\"Music\":7"),
         kUnusable + "these values are out of range: Settings.Music."},
        {"several at once", "{\"PlayerLevel\":-1,\"Experience\":-1}",
         kUnusable + "these values are out of range: Experience, PlayerLevel."},
    };
    for (const Refusal& c : cases) {
        SaveCodeResult r = SaveCode::Decode(SaveCode::EncodeJson(c.code), Config(), Tours());
        EXPECT_FALSE(r.save) << c.what;
        // A message that ends in a blank is compared as a start only, because the parser's own
        // words or the rule for the field follow it.
        if (c.message.back() == ' ') EXPECT_EQ(r.error.rfind(c.message, 0), 0u) << c.what << ": " << r.error;
        else EXPECT_EQ(r.error, c.message) << c.what;
        ReadsAsTheTextsSayIt(r, c.what);
    }
}

}  // namespace
