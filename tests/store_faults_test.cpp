// The native store under storage trouble: a file held by another program, read-only storage, a full
// disk, a data directory removed during play, a second game on the same data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "Engine/Log.h"
#include "Host/Native/SqliteSettingsStore.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Counts instead of just finding, so a test can tell one report from one per save. It sees what
// Log::Recent() still holds, so tests call ClearRecent() first.
int CountLogged(LogLevel level, const std::string& part) {
    int n = 0;
    for (const LogLine& line : Log::Recent())
        if (line.level == level && line.text.find(part) != std::string::npos) ++n;
    return n;
}

// A second program's connection to settings.db.
class Connection {
public:
    explicit Connection(const fs::path& file) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open failed");
    }
    // After Release() the handle is null, and sqlite3_close does nothing with a null handle.
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    // Holds the file so that nobody else can even read it, until Release().
    void HoldExclusively() {
        // The locking mode has to be set before the transaction: in WAL mode BEGIN EXCLUSIVE alone
        // still lets others read. The transaction stays open, so closing the connection rolls the
        // row 'held' back and the file keeps its old content.
        ASSERT_EQ(Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                       "INSERT INTO settings(key, value) VALUES('held', '1') "
                       "ON CONFLICT(key) DO UPDATE SET value = value;"),
                  SQLITE_OK);
    }
    void Release() { sqlite3_close(db_), db_ = nullptr; }

private:
    sqlite3* db_ = nullptr;
};

// A store that has one save on disk, closed again.
void StoreSave(const fs::path& dir, const std::string& text) {
    // The store closes when this function returns. Left open, it would make the next store on the
    // directory report InUse.
    SqliteSettingsStore s(dir.string());
    s.SetString("gamedata", text);
    s.Save();
    ASSERT_TRUE(s.WaitUntilStored(5s));
}

// Reads through a new store, so the answer comes from the file and not from the memory of the
// store under test, which the callers have closed by then. A key that is not there gives nullopt.
std::optional<std::string> ReadBack(const fs::path& dir, const std::string& key) {
    SqliteSettingsStore s(dir.string());
    return s.GetString(key);
}

const std::string kRealSave = "{\"Worlds\":[{\"Money\":50828381}]}";

TEST(StoreFaults, AFileHeldAtStartIsReadOnceFreeOrNeverWrittenOver) {
    struct Case {
        const char* name;
        std::chrono::milliseconds heldFor;  // from the store's start
        StoreHealth health;
        bool readsTheSave;
    };
    // The two times lie on either side of how long the constructor waits for the lock: after 300
    // ms it still gets to read, while at 6000 ms it has given up and reports Unread.
    const Case cases[] = {
        {"held for a moment", 300ms, StoreHealth::Ok, true},
        {"held for longer than the start waits", 6000ms, StoreHealth::Unread, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("busker-held");
        StoreSave(dir.path(), kRealSave);
        auto other = std::make_unique<Connection>(dir.path() / "settings.db");
        other->HoldExclusively();
        // The thread uses c and other by reference, so it must be joined before they go. Until the
        // join only EXPECT is used: an ASSERT that failed would return with the thread still
        // joinable, and its destructor would end the program.
        std::thread release([&] {
            std::this_thread::sleep_for(c.heldFor);
            other->Release();
        });
        {
            SqliteSettingsStore s(dir.path().string());
            EXPECT_EQ(s.Health(), c.health);
            EXPECT_EQ(s.GetString("gamedata").has_value(), c.readsTheSave);
            if (c.readsTheSave) { EXPECT_EQ(*s.GetString("gamedata"), kRealSave); }
            // From here the file is free in both cases, so a write that fails to appear was held
            // back by the store itself and not by the lock.
            release.join();
            // Whatever the game does from here, the file only changes if it was read.
            s.SetString("gamedata", "fresh game");
            s.Save();
            EXPECT_EQ(s.WaitUntilStored(5s), c.readsTheSave);
        }
        EXPECT_EQ(ReadBack(dir.path(), "gamedata"), c.readsTheSave ? "fresh game" : kRealSave);
    }
}

// Reading the store's wait and durability from its own connection, against a second one.
TEST(StoreFaults, WaitCoversAWriteHeldUpByAnotherConnectionAndEveryCommitIsFullySynced) {
    TempDir dir("busker-wait");
    SqliteSettingsStore s(dir.path().string());
    EXPECT_EQ(s.Synchronous(), 2) << "synchronous=FULL: a power cut must not lose the last save";

    // BEGIN IMMEDIATE takes the write lock without changing anything, so the store's writer has to
    // wait until the COMMIT below.
    Connection other(dir.path() / "settings.db");
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);  // the write lock
    s.SetString("gamedata", "waited for");
    s.Save();
    EXPECT_FALSE(s.WaitUntilStored(300ms)) << "the write cannot have happened yet";
    ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    // No second Save() is needed: the timed-out wait gave up only on waiting, and the write handed
    // over before it is still under way.
    EXPECT_TRUE(s.WaitUntilStored(5s));
    EXPECT_EQ(s.Health(), StoreHealth::Ok);
    EXPECT_EQ(s.Synchronous(), 2);
    Connection reader(dir.path() / "settings.db");
    ASSERT_EQ(reader.Exec("SELECT 1 FROM settings WHERE key='gamedata' AND value='waited for'"), SQLITE_OK);
}

// RLIMIT_FSIZE makes a disk that takes small writes and refuses big ones, without privileges.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // leaves the write to fail with an error the store can handle, so this must come before
        // the limit is set.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved_;
        // Only the soft limit is lowered. The hard limit stays as it was, so Lift() can raise the
        // soft one again without privileges.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() { Lift(); }
    void Lift() {
        // Lift() runs again from the destructor after a test has called it, and must then leave
        // the limit and the signal handler alone.
        if (lifted_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
        lifted_ = true;
    }

private:
    rlimit saved_{};
    sighandler_t previous_ = nullptr;
    bool lifted_ = false;
};

TEST(StoreFaults, AValueTheDiskRefusesHoldsBackNoOtherAndIsReportedOnce) {
    TempDir dir("busker-full");
    StoreSave(dir.path(), "first");
    Log::ClearRecent();
    {
        SqliteSettingsStore s(dir.path().string());
        // The limit is 524288 bytes per file and the value below has 4194304, eight times as much,
        // while the short saves fit. It holds for the whole process, and so for any thread the
        // store writes from.
        FileSizeLimit limit(512 * 1024);
        s.SetString("huge", std::string(4 << 20, 'h'));
        for (int i = 1; i <= 4; ++i) {
            s.SetString("gamedata", "save " + std::to_string(i));
            s.Save();
            // False although "save 1" to "save 4" can be written: the wait succeeds only when
            // nothing is left over, and the huge value still is.
            EXPECT_FALSE(s.WaitUntilStored(10s));
            EXPECT_EQ(s.Health(), StoreHealth::WriteFailing);
        }
        EXPECT_EQ(CountLogged(LogLevel::Error, "could not write"), 1) << "one report, not one per save";
        limit.Lift();
        // Space is back: the value kept in memory goes out with the next save, set again or not.
        s.Save();
        // Neither key was set again after the limit was lifted, so this Save() has to retry the
        // value refused four times before.
        EXPECT_TRUE(s.WaitUntilStored(10s));
        EXPECT_EQ(s.Health(), StoreHealth::Ok);
        EXPECT_EQ(CountLogged(LogLevel::Info, "written again"), 1);
    }
    SqliteSettingsStore again(dir.path().string());
    EXPECT_EQ(again.GetString("gamedata"), "save 4");
    EXPECT_EQ(again.GetString("huge")->size(), size_t{4 << 20});
}

TEST(StoreFaults, EveryLaterSaveLandsWhileOneValueStaysRefused) {
    TempDir dir("busker-full");
    StoreSave(dir.path(), "first");
    {
        SqliteSettingsStore s(dir.path().string());
        // Declared after s, so the limit is lifted before the store closes. That huge is still
        // missing afterwards shows that closing does not retry a refused value.
        FileSizeLimit limit(512 * 1024);
        s.SetString("huge", std::string(4 << 20, 'h'));
        s.SetString("gamedata", "second");
        s.Save();
        EXPECT_FALSE(s.WaitUntilStored(10s));
    }
    // The store was closed with the big value still refused; the save beside it is on disk.
    EXPECT_EQ(ReadBack(dir.path(), "gamedata"), "second");
    EXPECT_EQ(ReadBack(dir.path(), "huge"), std::nullopt);
}

TEST(StoreFaults, ASaveWaitsWhileTheProgressBesideItIsRefused) {
    TempDir dir("busker-full");
    StoreSave(dir.path(), "first");
    {
        SqliteSettingsStore s(dir.path().string());
        FileSizeLimit limit(512 * 1024);
        // gamedata and gamedata.progress go to disk together or not at all, so the refused
        // progress holds the new save back. The key with .unreadable.1 shares the prefix but is
        // not part of the pair, and like language it is written on its own.
        s.SetString("gamedata.progress", std::string(4 << 20, 'p'));
        s.SetString("gamedata", "toured");
        s.SetString("gamedata.progress.unreadable.1", "kept aside");
        s.SetString("language", "de");
        s.Save();
        EXPECT_FALSE(s.WaitUntilStored(10s));
        // Room alone changes nothing: with no further Save() the pair stays unwritten when the
        // store closes.
        limit.Lift();
    }
    EXPECT_EQ(ReadBack(dir.path(), "gamedata"), "first") << "a tour's save never lands without its progress";
    EXPECT_EQ(ReadBack(dir.path(), "gamedata.progress"), std::nullopt);
    EXPECT_EQ(ReadBack(dir.path(), "gamedata.progress.unreadable.1"), "kept aside");
    EXPECT_EQ(ReadBack(dir.path(), "language"), "de");
}

TEST(StoreFaults, ADataDirectoryRemovedDuringPlayIsWrittenAgainWhole) {
    TempDir dir("busker-gone");
    // A directory below the temporary one, so the test can remove it whole and the store can
    // create it again.
    const fs::path data = dir.path() / "busker";
    {
        SqliteSettingsStore s(data.string());
        s.SetString("gamedata", "before");
        s.SetString("gamedata.unreadable.1", "kept aside earlier");
        s.Save();
        ASSERT_TRUE(s.WaitUntilStored(5s));
        Log::ClearRecent();
        // On Linux a removed file that is still open goes on taking writes, so the store has to
        // notice the loss itself or "after" would vanish with the old file. The key kept aside is
        // not set again: it can only return from the store's memory.
        fs::remove_all(data);
        s.SetString("gamedata", "after");
        s.Save();
        EXPECT_TRUE(s.WaitUntilStored(5s));
        EXPECT_EQ(s.Health(), StoreHealth::Ok);
        EXPECT_EQ(CountLogged(LogLevel::Error, "was removed"), 1);
    }
    SqliteSettingsStore again(data.string());
    EXPECT_EQ(again.GetString("gamedata"), "after");
    EXPECT_EQ(again.GetString("gamedata.unreadable.1"), "kept aside earlier");
}

TEST(StoreFaults, ASecondGameOnTheSameDataReadsItAndWritesNothing) {
    TempDir dir("busker-two");
    // Held by pointer so that the test can close the first game before the third one opens.
    auto first = std::make_unique<SqliteSettingsStore>(dir.path().string());
    first->SetString("gamedata", "first game");
    first->Save();
    ASSERT_TRUE(first->WaitUntilStored(5s));
    {
        SqliteSettingsStore second(dir.path().string());
        EXPECT_EQ(second.Health(), StoreHealth::InUse);
        EXPECT_EQ(second.GetString("gamedata"), "first game");
        second.SetString("gamedata", "second game");
        second.Save();
        // The store in use by another game keeps its changes in memory, where they are lost when
        // it closes; the wait reports that nothing was stored.
        EXPECT_FALSE(second.WaitUntilStored(1s));
    }
    first->SetString("gamedata", "first game, later");
    first->Save();
    EXPECT_TRUE(first->WaitUntilStored(5s));
    EXPECT_EQ(first->Health(), StoreHealth::Ok);
    first.reset();
    // Once the first game is gone, the data is free again.
    SqliteSettingsStore third(dir.path().string());
    EXPECT_EQ(third.Health(), StoreHealth::Ok);
    EXPECT_EQ(third.GetString("gamedata"), "first game, later");
}

// A read-only bind mount; skipped where the test may not mount.
class ReadOnlyView {
public:
    ReadOnlyView(const fs::path& source, const fs::path& target) : target_(target) {
        fs::create_directories(target);
        if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
        mounted_ = true;
        // A bind mount ignores the read-only flag when it is made, so a second call has to remount
        // it.
        if (mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) return;
        readOnly_ = true;
    }
    ~ReadOnlyView() {
        // Checks mounted_ and not readOnly_: if the remount failed, the bind mount is there all
        // the same and must be taken down. MNT_DETACH works even while something below it is still
        // in use.
        if (mounted_) umount2(target_.c_str(), MNT_DETACH);
    }
    bool ok() const { return readOnly_; }

private:
    fs::path target_;
    bool mounted_ = false, readOnly_ = false;
};

TEST(StoreFaults, ReadOnlyStorageIsPlayedReadOnly) {
    TempDir dir("busker-ro");
    const fs::path rw = dir.path() / "rw", ro = dir.path() / "ro";
    StoreSave(rw, kRealSave);
    {
        // Left as a crash leaves it: the log beside the file, not yet folded in.
        SqliteSettingsStore s(rw.string());
        s.SetString("gamedata.stamp", "1");
        s.Save();
        ASSERT_TRUE(s.WaitUntilStored(5s));
    }
    ReadOnlyView view(rw, ro);
    if (!view.ok()) GTEST_SKIP() << "no read-only mount here";
    {
        // ro shows the same files as rw, so the store meets a real save it can read but not
        // change, and the last check can look at it from the writable side.
        SqliteSettingsStore s(ro.string());
        EXPECT_EQ(s.Health(), StoreHealth::ReadOnly);
        EXPECT_EQ(s.GetString("gamedata"), kRealSave);
        s.SetString("gamedata", "fresh game");
        s.Save();
        EXPECT_FALSE(s.WaitUntilStored(1s));
    }
    EXPECT_EQ(ReadBack(rw, "gamedata"), kRealSave);
}

}  // namespace
