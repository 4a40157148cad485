// Moving a save between two games as a code, through the driver, on real SQLite files.
#include <filesystem>

#include "Host/MemoryClipboard.h"
#include "Host/Native/DirectoryLock.h"
#include "Scripts/Data/SaveCode.h"

#include "tests/GameFixture.h"
#include "tests/TempDir.h"

namespace {

using Json = nlohmann::json;

// The two games run one after the other: a test starts the game in one folder, takes a code, calls
// TearDown and starts it in the other, so the code string is all that crosses over. The helpers
// read the driver's JSON replies, and a reply that is not JSON, or has no such string, throws and
// fails the test.
class TransferTest : public GameFixture {
protected:
    std::string Code() { return Json::parse(Do("export"))["code"].get<std::string>(); }
    // The gamedata value is itself a string of JSON inside the JSON reply, so two results are
    // compared character by character.
    std::string Stored() { return Json::parse(Do("save"))["gamedata"].get<std::string>(); }
    std::vector<std::string> KeysAside() {
        std::vector<std::string> aside;
        // Searching backwards from position 0 can match only at the start, which makes rfind a
        // prefix test. The parsed array is a temporary that the range-for keeps alive for the
        // whole loop.
        for (const Json& k : Json::parse(Do("store keys")))
            if (k.get<std::string>().rfind(Storage::kBeforeImportKey, 0) == 0) aside.push_back(k);
        return aside;
    }
    // The parts of the state that a save holds.
    static Json Held(Json s) {
        // The state also holds things that do not travel with a save, such as the open windows and
        // the storage status, so whole states are not compared. The parameter is a copy because
        // operator[] on a const Json requires the key to exist.
        return Json{{"world", s["world"]},
                    {"level", s["level"]},
                    {"experience", s["experience"]},
                    {"money", s["money"]},
                    {"upgrades", s["upgrades"]}};
    }
    // Separate folders keep the two games' files apart. As members of the fixture they outlast
    // each TearDown inside a test, so a later game can find what an earlier one wrote.
    TempDir phone{"busker-transfer-phone"};
    TempDir computer{"busker-transfer-computer"};
};

TEST_F(TransferTest, ACodeCarriesTheGameToAnotherDeviceAndThePreviousSaveIsKept) {
    // Progress on the phone.
    StartGame(nullptr, phone.path().string());
    Do("dev MainWindow AddMoney\nrun 1\nclick LevelObjects\nclick LevelFans\nrun 3");
    // In doubles this sum is 0.30000000000000004, not 0.3. The exact comparison after the import
    // fails if the code rounds the number on its way.
    save().Worlds[1].Money = 0.1 + 0.2;
    save().PlayerLevel = 9;
    save().CurrentWorld = 1;
    const std::string code = Code();
    // Taken before TearDown, since the state can be asked only of a running game.
    const Json onPhone = Held(State());
    TearDown();

    // Other progress on the computer, then the phone's code.
    StartGame(nullptr, computer.path().string());
    Do("dev MainWindow AddMoney\nrun 2\nclick LevelSpeed");
    // Writes the progress out first, so that the stored text read below is of this game as it
    // stands.
    Do("dev Storage Save");
    const SaveData before = save();
    const std::string storedBefore = Stored();
    EXPECT_EQ(Do("import " + code), "{\"imported\": true}\n");

    // The scene was rebuilt on the imported save: world 2 with its own purse.
    Json now = State();
    EXPECT_EQ(Held(now), onPhone);
    EXPECT_EQ(now["world"], 1);
    EXPECT_EQ(save().Worlds[1].Money, 0.1 + 0.2);
    // The purse of about 0.3 is shown as a whole number, hence "0".
    EXPECT_EQ(Json::parse(Do("get MoneyText"))["text"], "0");

    // The progress it replaced is kept, whole, under its own key.
    std::vector<std::string> aside = KeysAside();
    // An ASSERT, because aside[0] is read next and must exist.
    ASSERT_EQ(aside.size(), 1u);
    // The reply is a JSON string; parsing it once takes off the quoting and leaves the save's own
    // JSON text for FromJson.
    std::string kept = Json::parse(Do("store get " + aside[0])).get<std::string>();
    std::optional<SaveData> keptSave = SaveData::FromJson(kept);
    ASSERT_TRUE(keptSave);
    // The snapshot was taken before the import set the save aside, so the time of play may differ
    // between them. It is levelled here, and the comparison below then covers the rest of the
    // save.
    keptSave->LastTimePlay = before.LastTimePlay;
    EXPECT_EQ(*keptSave, before);
    EXPECT_NE(storedBefore, Stored());

    // The import is on disk: a restart plays the imported game.
    Do("restart 1");
    // A comparison with the state alone would also pass for an import held in memory, which is why
    // the restart comes first.
    EXPECT_EQ(Held(State()), onPhone);

    // And the kept save can be brought back (written in place while the game is stopped).
    Do("store set gamedata " + Json(kept).dump() + "\nkill");
    Json back = State();
    EXPECT_EQ(back["level"], before.PlayerLevel);
    // The state lists upgrades by world and then by upgrade; entry 1 of world 0 is the speed level
    // bought with the LevelSpeed click.
    EXPECT_EQ(back["upgrades"][0][1], before.Worlds[0].Upgrades.LevelSpeed);
}

TEST_F(TransferTest, ARefusedCodeSaysWhyAndChangesNothing) {
    StartGame(nullptr, phone.path().string());
    Do("dev MainWindow AddMoney\nrun 1\nclick LevelObjects");
    std::string good = Code();
    std::string changed = good;
    // Replaces the middle character with Q, or with R where it already is Q, so the code always
    // differs while its length stays the same. It must therefore be refused as damaged and not as
    // incomplete.
    changed[good.size() / 2] = changed[good.size() / 2] == 'Q' ? 'R' : 'Q';
    SaveData tooFar = save();
    // Encode writes the level as it is given, so this code is well formed and is refused only for
    // the value it holds.
    tooFar.Worlds[0].Upgrades.LevelFans = 1000;

    // Brings the stored save up to date before the snapshots that the refusals are measured
    // against.
    Do("dev Storage Save");
    const std::string stored = Stored();
    const SaveData live = save();
    const Json state = State();
    const struct {
        std::string code;
        std::string error;
    } bad[] = {
        {good.substr(0, good.size() / 2), "This code is incomplete. Copy it again and paste all of it."},
        {changed, "This code has been changed or damaged. Copy it again and paste all of it."},
        {"hello", "This is not a Busker save code."},
        {SaveCode::Encode(tooFar, {}),
         "This code holds a save the game cannot use: these values are out of range: "
         "Worlds[0].Upgrades.LevelFans."},
    };
    for (const auto& b : bad) {
        // Emptied before each command, because the output is parsed as one JSON reply and an
        // earlier reply left in it would spoil that.
        out.str("");
        EXPECT_FALSE(driver->Execute("import " + b.code)) << b.error;
        // Only the start of the message is compared, so more text may follow it.
        EXPECT_EQ(Json::parse(out.str())["error"].get<std::string>().rfind(b.error, 0), 0u) << out.str();
    }
    out.str("");
    EXPECT_FALSE(driver->Execute("import"));
    // Checked once after all five refusals, the last being an import with no code: the stored
    // save, the live save, the state and the keys must be as before.
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(save(), live);
    EXPECT_EQ(Held(State()), Held(state));
    EXPECT_TRUE(KeysAside().empty());
}

TEST_F(TransferTest, TheImportWindowRefusesInThePlayersLanguageAndTheDriverInEnglish) {
    StartGame();
    SaveData tooFar = save();
    tooFar.Worlds[0].Upgrades.LevelFans = 1000;
    const std::string outOfRange = SaveCode::Encode(tooFar, {});
    // The language changes before the import window is opened, so its messages are expected in
    // German from the first one.
    Do("click OptionsButton\nclick LanguageButton\nstep\nstep\nclick ImportButton\nstep");
    // Pastes through the button, as a player does. It is called twice on the same open window, so
    // a refusal must leave the window ready for another paste.
    auto refusal = [&](const std::string& code) {
        game->clipboard().text_ = code;
        Do("click TransferWindow/PasteButton");
        return Json::parse(Do("get TransferWindow/MessageText"))["text"].get<std::string>();
    };
    EXPECT_EQ(refusal(outOfRange.substr(0, 40)),
              "Dieser Code ist unvollständig.\nKopiere ihn erneut und füge ihn ganz ein.");
    EXPECT_EQ(refusal(outOfRange),
              "Dieser Spielstand passt nicht zum Spiel:\nWerte außerhalb des Bereichs:\nWorlds[0].Upgrades.LevelFans.");
    out.str("");
    // The game is still in German here, yet the driver answers the same code in English and in its
    // own longer wording.
    EXPECT_FALSE(driver->Execute("import " + outOfRange));
    EXPECT_EQ(Json::parse(out.str())["error"],
              "This code holds a save the game cannot use: these values are out of range: "
              "Worlds[0].Upgrades.LevelFans.");
}

TEST_F(TransferTest, AGameThatMayNotWriteRefusesAnImportAndTheDriverSaysSoInEnglish) {
    StartGame(nullptr, phone.path().string());
    const std::string code = Code();
    // Written straight into the store; the next game in this folder picks it up when it starts.
    Do("store set language de");
    TearDown();
    // The lock is taken between the two games and held to the end of the test, so the second game
    // starts while another holder has its folder.
    DirectoryLock other((phone.path() / "settings.lock").string());
    ASSERT_TRUE(other.Hold());
    StartGame(nullptr, phone.path().string());
    // These two are preconditions: in a game that could write, or one in English, the refusal
    // below would not show what the test is about.
    ASSERT_EQ(State()["storage"], "in use by another game");
    ASSERT_EQ(app().strings().language(), "de");
    out.str("");
    EXPECT_FALSE(driver->Execute("import " + code));
    EXPECT_EQ(Json::parse(out.str())["error"], "Busker is open in another window: Play here first, then import");
}

TEST_F(TransferTest, TheOptionsButtonsExportToTheClipboardAndImportFromIt) {
    StartGame(nullptr, phone.path().string());
    // One running game plays both sides: its save is edited, exported as the other device's code,
    // and then emptied again, so that the import has something to change.
    save().PlayerLevel = 9;
    save().Worlds[2].Money = 1234567;
    const std::string otherGame = Code();
    save() = SaveData::CreateEmpty();
    MemoryClipboard& clipboard = game->clipboard();
    auto message = [&] { return Json::parse(Do("get TransferWindow/MessageText"))["text"].get<std::string>(); };
    auto shown = [&](const std::string& path) { return Json::parse(Do("get " + path))["active"].get<bool>(); };

    // Export: the code is on the clipboard and in the field; the options make way for the window,
    // and with the code copied there is only DONE left to press.
    Do("click OptionsButton\nclick ExportButton\nstep");
    EXPECT_EQ(State()["windows"], Json::array({"TransferWindow"}));
    EXPECT_FALSE(shown("OptionsGo"));
    EXPECT_EQ(Json::parse(Do("get TransferWindow/Header/Title"))["text"], "EXPORT SAVE");
    ASSERT_TRUE(clipboard.text_);
    // Exporting again from an unchanged save must give the same text, or this comparison could not
    // hold.
    EXPECT_EQ(*clipboard.text_, Code());
    EXPECT_EQ(message(), "The code is on the clipboard.\nPaste it into the game on your other device.");
    std::string field = Json::parse(Do("get TransferWindow/CodeText"))["text"];
    // The start is enough here, as the whole code was checked on the clipboard above.
    EXPECT_EQ(field.substr(0, 24), Code().substr(0, 24));
    EXPECT_FALSE(shown("TransferWindow/ConfirmButton"));
    EXPECT_FALSE(shown("TransferWindow/CopyButton"));
    EXPECT_TRUE(shown("TransferWindow/DoneButton"));

    // Where the clipboard refuses, COPY tries again.
    Do("click TransferWindow/DoneButton\nrun 1");
    EXPECT_EQ(State()["windows"], Json::array());
    clipboard.refuse = true;
    // Cleared so that the code left by the first export cannot pass for a successful COPY later.
    clipboard.text_.reset();
    Do("click OptionsButton\nclick ExportButton\nstep");
    EXPECT_EQ(message(), "The clipboard refused the code.\nPress COPY to try again.");
    EXPECT_FALSE(shown("TransferWindow/DoneButton"));
    clipboard.refuse = false;
    Do("click TransferWindow/CopyButton");
    // An empty clipboard compares unequal to any string, so this also checks that something was
    // written.
    EXPECT_EQ(clipboard.text_, Code());
    EXPECT_FALSE(shown("TransferWindow/CopyButton"));

    // Import: a refused paste says why and offers nothing to confirm.
    Do("click TransferWindow/CloseButton\nrun 1\nclick OptionsButton\nclick ImportButton\nstep");
    EXPECT_EQ(Json::parse(Do("get TransferWindow/Header/Title"))["text"], "IMPORT SAVE");
    EXPECT_FALSE(shown("TransferWindow/CopyButton"));
    clipboard.text_ = otherGame.substr(0, 100);
    Do("click TransferWindow/PasteButton");
    EXPECT_EQ(message(), "This code is incomplete.\nCopy it again and paste all of it.");
    EXPECT_FALSE(shown("TransferWindow/ConfirmButton"));
    // The same switch makes reading fail as well as writing.
    clipboard.refuse = true;
    Do("click TransferWindow/PasteButton");
    EXPECT_EQ(message(), "The clipboard could not be read.\nCopy the code again and allow pasting.");
    clipboard.refuse = false;

    // A valid one shows what it holds; nothing changes before CONFIRM.
    clipboard.text_ = otherGame + "\n";
    // The line break after the code must not make it invalid.
    Do("click TransferWindow/PasteButton");
    // Levels are stored from 0 and shown from 1, so 9 reads "Level 10"; 1234567 is shortened to
    // 1.23M.
    EXPECT_EQ(message().rfind("Level 10\n", 0), 0u) << message();
    EXPECT_NE(message().find(": 1.23M"), std::string::npos) << message();
    EXPECT_EQ(State()["level"], 0);
    EXPECT_TRUE(KeysAside().empty());
    // Two frames are run after the press, and by then the import is done and the window closed.
    Do("click TransferWindow/ConfirmButton\nstep 0.016 2");
    Json now = State();
    EXPECT_EQ(now["level"], 9);
    EXPECT_EQ(now["money"][2], 1234567);
    EXPECT_EQ(now["windows"], Json::array());
    EXPECT_EQ(KeysAside().size(), 1u);
}

}  // namespace
