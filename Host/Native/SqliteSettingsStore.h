#pragma once
// The native settings store: one SQLite file, settings.db, in a data directory.
// Reads come from a map loaded at open, so they never touch the disk. Save() hands the changed keys
// to one writer thread and returns at once; the writer commits each batch in one transaction and,
// when that fails, key by key, so one value that cannot be written holds back no other.
// Nothing is ever written over a file that was not read: when settings.db exists but cannot be read
// at start (after a short retry), or is read-only, the store plays from memory and writes nothing.
// One game writes a data directory at a time: the one holding settings.lock, checked before every
// write. Another game on the same directory waits (InUse) and takes the lock when it is let go
// (settings.handover asks for it) or its holder ends.
// Call it from one thread (the main thread); only its own writer runs beside it.
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "Engine/Services.h"
#include "Host/Native/DirectoryLock.h"

struct sqlite3;
struct sqlite3_stmt;

// $XDG_DATA_HOME/busker, else $HOME/.local/share/busker.
std::string DefaultDataDir();

class SqliteSettingsStore final : public SettingsStore {
public:
    // Creates the directory when missing. Where no settings.db can exist yet (the directory cannot be
    // made), the store goes on in memory and tries the disk again at every Save().
    explicit SqliteSettingsStore(std::string directory);
    // Waits a bounded time for what Save() handed over, then stops the writer. Changes never handed
    // over with Save() are dropped, as they would be in a crash.
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    bool HasKey(const std::string& key) override;
    std::optional<std::string> GetString(const std::string& key) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    std::vector<std::string> Keys() override;
    void Save() override;
    // True when the writer is idle with nothing pending. Returns false at once when the last write
    // failed and nothing new was handed over since.
    bool WaitUntilStored(std::chrono::milliseconds timeout) override;
    StoreHealth Health() override { return health_.load(); }
    bool MayWrite() override;
    WriterEvent PollWriter() override;
    void LetGo() override;
    void AskToWrite() override;

    const std::string& FilePath() const { return path_; }
    // PRAGMA synchronous of the writer's own connection (2 is FULL), or -1 without one.
    int Synchronous();

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StmtFinalizer {
        void operator()(sqlite3_stmt* stmt) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
    // nullopt deletes the key.
    using Changes = std::map<std::string, std::optional<std::string>>;

    void Load();
    int ReadAll(std::string& error);
    int Open(std::string& error);  // an SQLite result code
    int OpenReadOnly(std::string& error);
    void Close();
    void LostLock();
    // Whether settings.handover asks for the lock now, and whether this game wrote it.
    bool HandoverAsked(bool& ours) const;
    bool TakeOver();
    void SetAside();
    bool FileReplaced() const;
    // Stores the batch key by key; what could not be stored is left in `failed`.
    void Write(const Changes& batch, Changes& failed, std::string& error);
    bool WriteAll(const Changes& batch, std::string& error);  // in one transaction
    bool WriteOne(const std::string& key, const std::optional<std::string>& value, std::string& error);
    void WriterLoop();
    void MarkDirty(const std::string& key);
    // A node for the hand-over holding `value` (nullptr: the key is deleted), a spare one when there is.
    Changes::node_type Reused(const std::string& key, const std::string* value);
    void KeepSpare(Changes::node_type node);
    // Twice the keys an autosave changes, and then some; a larger batch's extra nodes are freed.
    static constexpr size_t kSpareNodes = 8;
    bool StoredLocked() const;

    std::string directory_;
    std::string path_;

    // Main thread only.
    std::map<std::string, std::string> values_;
    std::vector<std::string> dirty_;  // a handful of keys, each once
    // Nodes of batches the writer is done with: a save fills them again, buffers and all, so that
    // handing over what changed allocates nothing once a few saves went through.
    std::vector<Changes::node_type> spare_;

    // The constructor's until the writer starts, then the writer's alone.
    Db db_;
    Stmt upsert_, erase_;
    dev_t fileDev_ = 0;
    ino_t fileIno_ = 0;
    DirectoryLock lock_;
    std::string handoverPath_;
    std::string token_;              // what this game writes into settings.handover
    bool answeredHandover_ = false;  // LetGoAsked was said for the request there now
    // What the file holds, so that a file removed under the game can be written again whole.
    std::map<std::string, std::string> onDisk_;
    // Set at start: the store may write at all. Cleared for good when another game takes the lock.
    std::atomic<bool> writable_{true};
    std::atomic<StoreHealth> health_{StoreHealth::Ok};

    // Shared with the writer, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;  // the writer waits here for work
    std::condition_variable idle_;  // WaitUntilStored waits here for the writer
    Changes pending_;
    std::vector<Changes::node_type> returned_;  // the writer's finished nodes, for spare_
    bool handedOver_ = false;                   // pending_ holds changes the writer has not tried yet
    bool writing_ = false;
    bool lastFailed_ = false;
    bool stop_ = false;

    std::thread writer_;
};
