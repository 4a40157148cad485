/*
 * Checks the contract shared by the settings stores, then what the SQLite store adds: reopening,
 * coalesced writes, draining on close, recovery from a bad directory or file, and the default data
 * directory. The path through the SQLite store is the same throughout: SetString and DeleteKey
 * change the copy in memory, Save hands the changes to a writer, and WaitUntilStored tells whether
 * they reached the disk. Tests that look at the file therefore wait first or close the store,
 * whose destructor finishes what was handed over.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <sqlite3.h>

#include "Host/MemorySettingsStore.h"
#include "Host/Native/SqliteSettingsStore.h"
#include "Engine/Log.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// Looks only at errors among the recent lines, so tests clear the log before the step they watch.
bool LoggedError(const std::string& part) {
    for (const LogLine& line : Log::Recent())
        if (line.level == LogLevel::Error && line.text.find(part) != std::string::npos) return true;
    return false;
}

// Takes lines of any level, since a value must not turn up in a warning or a debug line either.
bool LogMentions(const std::string& part) {
    for (const LogLine& line : Log::Recent())
        if (line.text.find(part) != std::string::npos) return true;
    return false;
}

// What every store must do, whatever keeps it.
struct MemoryKind {
    // Takes a directory it does not need, so that both kinds can be made by the same call.
    std::unique_ptr<SettingsStore> Make(const fs::path&) { return std::make_unique<MemorySettingsStore>(); }
};
struct SqliteKind {
    std::unique_ptr<SettingsStore> Make(const fs::path& dir) {
        return std::make_unique<SqliteSettingsStore>(dir.string());
    }
};

template <typename Kind>
class AnyStore : public ::testing::Test {
protected:
    TempDir dir{"busker-store"};
    // Needs dir to be declared before it: the directory is then there when the store opens and is
    // still there when it closes.
    std::unique_ptr<SettingsStore> store = Kind().Make(dir.path());
};
using StoreKinds = ::testing::Types<MemoryKind, SqliteKind>;
TYPED_TEST_SUITE(AnyStore, StoreKinds);

TYPED_TEST(AnyStore, TextsReadBackUnchanged) {
    // The fixture is a template, so its members are found only through this->.
    SettingsStore& s = *this->store;
    // The length of 3 keeps the zero byte; without it the string would end after "a". The quotes
    // and the SQL would show a text pasted into a statement instead of bound.
    const std::string awkward = std::string("a\0b", 3) + " \"quotes\" ' ; DROP TABLE settings; -- Ж 💰";
    s.SetString("gamedata", "{\"n\":1}");
    s.SetString("empty", "");
    s.SetString("awkward", awkward);
    s.SetString("gamedata", "{\"n\":2}");

    EXPECT_EQ(s.GetString("gamedata"), "{\"n\":2}");
    EXPECT_EQ(s.GetString("empty"), "");
    // An empty text is a value: the key exists, unlike a missing one, which gives nullopt.
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString("awkward"), awkward);
    EXPECT_FALSE(s.HasKey("missing"));
    EXPECT_EQ(s.GetString("missing"), std::nullopt);
    // Keys come sorted and once each, although gamedata was set twice and first.
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"awkward", "empty", "gamedata"}));

    s.DeleteKey("gamedata");
    // Deleting a key that is not there is no error and changes nothing.
    s.DeleteKey("missing");
    EXPECT_FALSE(s.HasKey("gamedata"));
    EXPECT_EQ(s.Keys(), (std::vector<std::string>{"awkward", "empty"}));
    s.Save();
    EXPECT_TRUE(s.WaitUntilStored(5s));
}

// --- The SQLite store -------------------------------------------------------------------------

TEST(SqliteStore, ReopenReadsWhatWasSavedAndNothingElse) {
    TempDir dir("busker-store");
    const fs::path data = dir.path() / "nested" / "busker";  // created on open
    const std::string awkward = std::string("x\0y", 3) + "Ж 💰 '\"";
    {
        SqliteSettingsStore s(data.string());
        s.SetString("gamedata", "{\"n\":1}");
        s.SetString("doomed", "1");
        s.SetString("awkward", awkward);
        s.Save();
        ASSERT_TRUE(s.WaitUntilStored(5s));
        // The deletion has to reach the file as well: doomed is already on disk from the first
        // save, so removing it from memory alone would bring it back on reopening.
        s.DeleteKey("doomed");
        s.SetString("gamedata", "{\"n\":2}");
        s.Save();
        ASSERT_TRUE(s.WaitUntilStored(5s));
        // No Save() follows, and closing the store does not make up for it, so the key is absent
        // below.
        s.SetString("unsaved", "never handed over");
    }
    EXPECT_TRUE(fs::exists(data / "settings.db"));
    SqliteSettingsStore again(data.string());
    EXPECT_EQ(again.Keys(), (std::vector<std::string>{"awkward", "gamedata"}));
    EXPECT_EQ(again.GetString("gamedata"), "{\"n\":2}");
    EXPECT_EQ(again.GetString("awkward"), awkward);
}

TEST(SqliteStore, NewestValueWinsOverPendingWrites) {
    TempDir dir("busker-store");
    {
        SqliteSettingsStore s(dir.path().string());
        // Many saves in a row: the writer coalesces them; whatever it skips, the last must land.
        for (int i = 0; i <= 2000; ++i) {
            s.SetString("gamedata", "{\"n\":" + std::to_string(i) + "}");
            if (i % 7 == 0) s.SetString("other", std::to_string(i));
            // Runs after the set, so at multiples of 77 the key ends up deleted. Near the end,
            // 1991 deletes it and 1995 sets it again; the next multiple of 7 or 11 is 2002, past
            // the end of the loop.
            if (i % 11 == 0) s.DeleteKey("other");
            s.Save();
        }
        // Reads answer from memory at once, however far behind the writer is.
        EXPECT_EQ(s.GetString("gamedata"), "{\"n\":2000}");
        ASSERT_TRUE(s.WaitUntilStored(10s));
    }
    SqliteSettingsStore again(dir.path().string());
    EXPECT_EQ(again.GetString("gamedata"), "{\"n\":2000}");
    // 2000 % 7 != 0 and 1995 was the last set (1995 % 11 != 0, 1980 was the last delete before it).
    EXPECT_EQ(again.GetString("other"), "1995");
}

// What settings.db holds, read as another program would.
std::map<std::string, std::string> OnDisk(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    // Opened read-only, so looking neither creates nor changes the file. A failure gives an empty
    // map, which cannot pass for a match in the caller, where at least one key is always expected.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                auto text = [&](int column) {
                    // The size comes from the column and not from a terminating zero, so empty
                    // texts and zero bytes are kept.
                    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                       static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
                };
                rows[text(0)] = text(1);
            }
        }
        sqlite3_finalize(stmt);
    }
    // Comes after the finalize, as sqlite3_close refuses to close a connection with an open
    // statement.
    sqlite3_close(db);
    return rows;
}

TEST(SqliteStore, EachWriteStoresExactlyItsTexts) {
    // Saves hand their texts over in buffers kept from earlier saves: a text shorter than the one
    // before, an empty one, a key deleted and set again, a change overwritten before the writer took
    // it, must each land as they are.
    TempDir dir("busker-store");
    SqliteSettingsStore s(dir.path().string());
    struct Step {
        const char* key;
        std::optional<std::string> value;  // nullopt deletes
        bool wait;                         // for the writer before the next step
    };
    // The lengths fall from 3000 to 5 to 0, so a buffer not cut to size would leave old letters
    // behind "short". The 4000 letters c are followed at once by another value for the same key,
    // and only the later one may be on disk at the next comparison.
    const Step steps[] = {
        {"gamedata", std::string(3000, 'a'), true},
        {"gamedata", "short", true},
        {"gamedata", "", true},
        {"gamedata.stamp", "1766531234", false},
        {"gamedata", std::string(5000, 'b'), true},
        {"gamedata", std::nullopt, true},
        {"gamedata", "back", false},
        {"other", std::string(40, 'o'), true},
        {"gamedata.stamp", std::nullopt, false},
        {"gamedata", std::string(4000, 'c'), false},
        {"gamedata", "overwritten while waiting", true},
        {"gamedata.stamp", "1766539999", true},
    };
    std::map<std::string, std::string> expected;
    for (const Step& step : steps) {
        if (step.value) {
            s.SetString(step.key, *step.value);
            expected[step.key] = *step.value;
        } else {
            s.DeleteKey(step.key);
            expected.erase(step.key);
        }
        s.Save();
        // Without a wait the writer may or may not have got this far, so the file is compared only
        // after the steps that wait. expected still collects the skipped steps, and the next
        // comparison covers them.
        if (!step.wait) continue;
        ASSERT_TRUE(s.WaitUntilStored(5s));
        // Compares the whole table, so a deleted key that lingers or a stray row fails too.
        EXPECT_EQ(OnDisk(s.FilePath()), expected) << "after " << step.key;
    }
}

TEST(SqliteStore, DestructorDrainsWhatWasHandedOver) {
    TempDir dir("busker-store");
    {
        SqliteSettingsStore s(dir.path().string());
        s.SetString("gamedata", std::string(1024, 'z'));
        s.Save();  // no wait: the destructor must finish the write
    }
    SqliteSettingsStore again(dir.path().string());
    EXPECT_EQ(again.GetString("gamedata"), std::string(1024, 'z'));
}

// The second batch is handed over while the writer is still busy with a large first one: only a
// destructor that waits for the writer to finish everything keeps it.
TEST(SqliteStore, DestructorDrainsABatchHandedOverWhileTheWriterIsBusy) {
    TempDir dir("busker-store");
    // 32 << 20 is 33554432 bytes, enough to keep the writer busy while the next save is handed
    // over.
    const std::string large(32 << 20, 'x');
    {
        SqliteSettingsStore s(dir.path().string());
        s.SetString("large", large);
        s.Save();
        s.SetString("gamedata", "the last save");
        s.Save();
    }
    SqliteSettingsStore again(dir.path().string());
    EXPECT_EQ(again.GetString("gamedata"), "the last save");
    EXPECT_EQ(again.GetString("large")->size(), large.size());
}

TEST(SqliteStore, UnusableDirectoryIsLoggedAndRetriedAtTheNextSave) {
    TempDir dir("busker-store");
    // A file where a directory should be: not even root can create the data directory below it.
    const fs::path blocker = dir.path() / "blocker";
    std::ofstream(blocker) << "not a directory";
    const fs::path data = blocker / "busker";
    Log::ClearRecent();

    // The constructor does not throw when it cannot open the directory: it logs an error and
    // starts empty.
    SqliteSettingsStore s(data.string());
    EXPECT_TRUE(LoggedError("settings store"));
    EXPECT_TRUE(s.Keys().empty());

    // The game goes on from memory.
    const std::string secret = "{\"money\":123456789}";
    s.SetString("gamedata", secret);
    EXPECT_EQ(s.GetString("gamedata"), secret);
    // Cleared again so that the error found below stems from the write and not from the failed
    // opening.
    Log::ClearRecent();
    s.Save();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.WaitUntilStored(20s));
    // Returning false is not enough, as a timeout does that too. The bound of 10 s, half the
    // allowed wait, shows that the failure itself ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "a failed write should end the wait";
    EXPECT_TRUE(LoggedError("could not write"));
    EXPECT_FALSE(LogMentions("123456789")) << "values never go to the log";

    // Once the disk can be used, the next Save writes the kept change without it being set again.
    fs::remove(blocker);
    // With the file gone, both blocker and busker can be created as directories, which the store
    // does as part of this save.
    s.Save();
    ASSERT_TRUE(s.WaitUntilStored(5s));
    // Opened while s still holds the data; a second store cannot write there but can read.
    SqliteSettingsStore again(data.string());
    EXPECT_EQ(again.GetString("gamedata"), secret);
}

TEST(SqliteStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    TempDir dir("busker-store");
    // Does not begin with the header of an SQLite database, so the file cannot be opened as one.
    const std::string garbage(4096, '\x5a');
    std::ofstream(dir.path() / "settings.db", std::ios::binary) << garbage;
    Log::ClearRecent();
    {
        SqliteSettingsStore s(dir.path().string());
        EXPECT_TRUE(LoggedError("damaged"));
        EXPECT_TRUE(s.Keys().empty());
        s.SetString("gamedata", "fresh");
        s.Save();
        ASSERT_TRUE(s.WaitUntilStored(5s));
    }
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // The name goes on after "bad-", hence the prefix test. A log file put aside next to it is
        // left out, so that only the database itself is counted.
        if (name.rfind("settings.db.bad-", 0) == 0 && name.find("-wal") == std::string::npos) {
            ++aside;
            std::ifstream in(entry.path(), std::ios::binary);
            // The damaged file must survive byte for byte, since it may be all that is left of a
            // player's progress.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
        }
    }
    EXPECT_EQ(aside, 1);
    SqliteSettingsStore again(dir.path().string());
    EXPECT_EQ(again.GetString("gamedata"), "fresh");
}

TEST(SqliteStore, DefaultDataDirFollowsXdgThenHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/xdg/data", "/home/p", "/xdg/data/busker"},
        {nullptr, "/home/p", "/home/p/.local/share/busker"},
        {"", "/home/p", "/home/p/.local/share/busker"},
        {"relative/data", "/home/p", "/home/p/.local/share/busker"},  // relative values are invalid
    };
    auto saved = [](const char* name) {
        const char* v = getenv(name);
        // Copied into a string, because the setenv calls below may invalidate the pointer getenv
        // returned.
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        if (c.xdg) setenv("XDG_DATA_HOME", c.xdg, 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home, 1);
        // EXPECT and not ASSERT, so that a failing case still reaches the lines that restore the
        // environment.
        EXPECT_EQ(DefaultDataDir(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
    // A variable that was not set before is removed again and not left empty, so later tests in
    // this process find the environment as it was.
    if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (home) setenv("HOME", home->c_str(), 1);
    else unsetenv("HOME");
}
}  // namespace
