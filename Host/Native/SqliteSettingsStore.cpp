#include "Host/Native/SqliteSettingsStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Engine/Log.h"

namespace fs = std::filesystem;

namespace {
// Long enough for a slow disk to take the last save, short enough that quitting never hangs.
constexpr std::chrono::milliseconds kDrainTimeout{3000};
constexpr int kBusyTimeoutMs = 2000;
// A file held by another program for a moment (a backup, a second game closing) is read after a
// short wait; longer than that, the game plays without saving rather than keep the player waiting.
constexpr std::chrono::milliseconds kStartRetryFor{1500};
constexpr std::chrono::milliseconds kStartRetryEvery{100};
constexpr int kStartBusyTimeoutMs = 250;
// Our own code for an open refused because another game holds the directory.
constexpr int kInUse = -1;

bool IsDamaged(int rc) { return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT; }
bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Log lines name the file only: the full path carries the user's home directory.
const char* kFileName = "settings.db";
const char* kLockName = "settings.lock";
const char* kHandoverName = "settings.handover";
// A request to let go that nobody took up within this long was left by a game that ended.
constexpr auto kHandoverLapses = std::chrono::seconds(10);

std::string Message(int rc, sqlite3* db) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc); }

// A URI for sqlite3_open_v2 with the path's unusual characters escaped.
std::string FileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}
}  // namespace

std::string DefaultDataDir() {
    // A relative XDG_DATA_HOME is invalid and is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "busker").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return (fs::path(home) / ".local/share/busker").string();
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0')
        return (fs::path(pw->pw_dir) / ".local/share/busker").string();
    throw std::runtime_error("no home directory to keep the settings in; give a data directory");
}

void SqliteSettingsStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close(db); }
void SqliteSettingsStore::StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

SqliteSettingsStore::SqliteSettingsStore(std::string directory)
    : directory_(std::move(directory)), lock_((fs::path(directory_) / kLockName).string()) {
    if (directory_.empty()) throw std::invalid_argument("SqliteSettingsStore: empty data directory");
    path_ = (fs::path(directory_) / kFileName).string();
    handoverPath_ = (fs::path(directory_) / kHandoverName).string();
    token_ = std::to_string(getpid()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    spare_.reserve(kSpareNodes);
    returned_.reserve(kSpareNodes);
    Load();
    writer_ = std::thread([this] { WriterLoop(); });
}

SqliteSettingsStore::~SqliteSettingsStore() {
    WaitUntilStored(kDrainTimeout);
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
    if (!pending_.empty())
        Log::Warning("settings store: " + std::to_string(pending_.size()) + " changes not stored at exit");
    Close();
}

bool SqliteSettingsStore::HasKey(const std::string& key) { return values_.count(key) != 0; }

std::optional<std::string> SqliteSettingsStore::GetString(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void SqliteSettingsStore::MarkDirty(const std::string& key) {
    if (std::find(dirty_.begin(), dirty_.end(), key) == dirty_.end()) dirty_.push_back(key);
}

void SqliteSettingsStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    MarkDirty(key);
}

void SqliteSettingsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) MarkDirty(key);
}

std::vector<std::string> SqliteSettingsStore::Keys() {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

namespace {
// Room to grow, so that the next save, a few characters longer, fits the same buffer.
void CopyWithRoom(const std::string& from, std::string& to) {
    if (to.capacity() < from.size()) to.reserve(from.size() + from.size() / 4 + 16);
    to = from;
}

void SetChange(std::optional<std::string>& change, const std::string* value) {
    if (!value) change.reset();
    else CopyWithRoom(*value, change ? *change : change.emplace());
}
}  // namespace

void SqliteSettingsStore::Save() {
    if (!writable_) {
        // The game plays on from memory; nothing reaches the file it must not touch.
        dirty_.clear();
        return;
    }
    bool handedOver = false;
    {
        std::lock_guard lock(mutex_);
        for (Changes::node_type& node : returned_) KeepSpare(std::move(node));
        returned_.clear();
        // A change the writer has not taken yet is overwritten where it is: the newer value wins, and
        // no more nodes are out than the writer's batch and one save's. The copies are a few hundred
        // bytes, far shorter than the writer's wait on the disk.
        for (const std::string& key : dirty_) {
            auto stored = values_.find(key);
            const std::string* value = stored == values_.end() ? nullptr : &stored->second;
            auto waiting = pending_.find(key);
            if (waiting != pending_.end()) SetChange(waiting->second, value);
            else pending_.insert(Reused(key, value));
        }
        handedOver = !pending_.empty();
        if (handedOver) handedOver_ = true;
    }
    dirty_.clear();
    if (handedOver) wake_.notify_one();
}

void SqliteSettingsStore::KeepSpare(Changes::node_type node) {
    // The oldest goes first: it most likely belongs to a key that is no longer written.
    if (spare_.size() == kSpareNodes) spare_.erase(spare_.begin());
    spare_.push_back(std::move(node));
}

SqliteSettingsStore::Changes::node_type SqliteSettingsStore::Reused(const std::string& key, const std::string* value) {
    // The node that held this key last time has buffers of the right size.
    auto it = std::find_if(spare_.begin(), spare_.end(), [&](const Changes::node_type& n) { return n.key() == key; });
    if (it != spare_.end()) {
        Changes::node_type node = std::move(*it);
        spare_.erase(it);
        SetChange(node.mapped(), value);
        return node;
    }
    // Two for a new key: while the writer holds one, the next save fills the other.
    Changes made;
    made.emplace(key, std::nullopt);
    Changes::node_type twin = made.extract(made.begin());
    SetChange(twin.mapped(), value);
    KeepSpare(std::move(twin));
    made.emplace(key, std::nullopt);
    Changes::node_type node = made.extract(made.begin());
    SetChange(node.mapped(), value);
    return node;
}

bool SqliteSettingsStore::StoredLocked() const { return !writing_ && !handedOver_ && pending_.empty(); }

bool SqliteSettingsStore::WaitUntilStored(std::chrono::milliseconds timeout) {
    if (!writable_) return false;
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, timeout,
                   [this] { return StoredLocked() || (!writing_ && !handedOver_ && lastFailed_) || !writable_; });
    return StoredLocked() && writable_;
}

int SqliteSettingsStore::Synchronous() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !writing_; });
    if (!db_) return -1;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), "PRAGMA synchronous", -1, &raw, nullptr) != SQLITE_OK) return -1;
    Stmt stmt(raw);
    return sqlite3_step(stmt.get()) == SQLITE_ROW ? sqlite3_column_int(stmt.get(), 0) : -1;
}

void SqliteSettingsStore::WriterLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || handedOver_; });
        if (stop_) return;
        Changes batch;
        batch.swap(pending_);
        handedOver_ = false;
        writing_ = true;
        const bool failedBefore = lastFailed_;
        lock.unlock();

        std::string error;
        Changes failed;
        Write(batch, failed, error);
        const bool ok = failed.empty();
        // Reported when writing starts to fail and when it works again, not at every save.
        if (!ok && !failedBefore && writable_) {
            Log::Error("settings store: could not write " + std::to_string(failed.size()) + " key(s) to " + kFileName +
                       " (" + error + "); kept for the next save");
        } else if (ok && failedBefore) {
            Log::Info(std::string("settings store: ") + kFileName + " is written again");
        }
        if (writable_) health_ = ok ? StoreHealth::Ok : StoreHealth::WriteFailing;

        lock.lock();
        // What failed goes back, under any newer value handed over meanwhile.
        if (!writable_) failed.clear();
        pending_.merge(failed);
        // The batch's nodes go back to the main thread for its next save.
        while (!batch.empty() && returned_.size() < kSpareNodes) returned_.push_back(batch.extract(batch.begin()));
        writing_ = false;
        lastFailed_ = !ok;
        idle_.notify_all();
    }
}

void SqliteSettingsStore::Load() {
    std::error_code ec;
    // Whether a file that could hold a save may be there: only then is there anything to protect.
    const bool mayExist =
        fs::exists(path_, ec) || (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory);
    std::string error;
    int rc = SQLITE_OK;
    const auto giveUp = std::chrono::steady_clock::now() + kStartRetryFor;
    for (;;) {
        values_.clear();
        rc = Open(error);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db_.get(), kStartBusyTimeoutMs);
            rc = ReadAll(error);
            if (db_) sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
        }
        if (IsDamaged(rc)) {
            Log::Error(std::string("settings store: ") + kFileName + " is damaged (" + error +
                       "); it is kept aside and the settings start empty");
            values_.clear();
            Close();
            SetAside();
            rc = Open(error);
            if (rc == SQLITE_OK) rc = ReadAll(error);
        }
        if (rc == SQLITE_OK || rc == kInUse || !mayExist) break;
        Close();
        values_.clear();
        // A file that is there but cannot be opened for writing may still be read; one that is busy
        // is waited for, never read past its lock.
        if (!IsBusy(rc) && OpenReadOnly(error) == SQLITE_OK && ReadAll(error) == SQLITE_OK) {
            writable_ = false;
            health_ = StoreHealth::ReadOnly;
            Log::Error(std::string("settings store: ") + kFileName +
                       " can only be read; the game plays without saving");
            return;
        }
        Close();
        if (std::chrono::steady_clock::now() >= giveUp) break;
        std::this_thread::sleep_for(kStartRetryEvery);
    }
    if (rc == kInUse) {
        // Another game plays on this data: show the player their progress, write none of it.
        values_.clear();
        writable_ = false;
        health_ = StoreHealth::InUse;
        Log::Warning("settings store: another game is using this data directory; this one waits for its turn");
        if (!(OpenReadOnly(error) == SQLITE_OK && ReadAll(error) == SQLITE_OK)) values_.clear();
        Close();
        return;
    }
    if (rc == SQLITE_OK) {
        if (sqlite3_db_readonly(db_.get(), "main") == 1) {
            writable_ = false;
            health_ = StoreHealth::ReadOnly;
            Log::Error(std::string("settings store: ") + kFileName +
                       " can only be read; the game plays without saving");
            Close();
        }
        onDisk_ = values_;
        return;
    }
    values_.clear();
    Close();
    if (mayExist) {
        // Whatever the file holds stays as it is: a fresh game must not be written over it.
        writable_ = false;
        health_ = StoreHealth::Unread;
        Log::Error(std::string("settings store: cannot read ") + kFileName + " (" + error +
                   "); the game plays without saving and leaves the file as it is");
        return;
    }
    health_ = StoreHealth::WriteFailing;
    Log::Error(std::string("settings store: cannot open ") + kFileName + " (" + error +
               "); going on without it, retrying at every save");
}

int SqliteSettingsStore::ReadAll(std::string& error) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db_.get(), "SELECT key, value FROM settings", -1, &raw, nullptr);
    Stmt select(raw);
    auto text = [&](int col) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), col));
        return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(select.get(), col)));
    };
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) values_.insert_or_assign(text(0), text(1));
        if (rc == SQLITE_DONE) return SQLITE_OK;
    }
    // A read-only file that never had the table is an empty store.
    if (std::string(sqlite3_errmsg(db_.get())).find("no such table") != std::string::npos &&
        sqlite3_db_readonly(db_.get(), "main") == 1)
        return SQLITE_OK;
    error = sqlite3_errmsg(db_.get());
    return rc;
}

int SqliteSettingsStore::Open(std::string& error) {
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec) {
        error = "data directory: " + ec.message();
        return SQLITE_CANTOPEN;
    }
    if (!lock_.Hold()) {
        error = "in use by another game";
        return kInUse;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);
    auto fail = [&](int code) {
        error = Message(code, db_.get());
        Close();
        return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
    // SQLite falls back to reading a file it may not write; that is not a store to save in.
    if (sqlite3_db_readonly(db_.get(), "main") == 1) return fail(SQLITE_READONLY);
    sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);
    // WAL with synchronous=FULL: every commit is synced to the log before Save's batch counts as
    // stored, so neither a killed process nor a power cut can lose or tear the last completed save.
    // The sync costs a few hundred microseconds, but only on the writer thread.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);";
    if ((rc = sqlite3_exec(db_.get(), setup, nullptr, nullptr, nullptr)) != SQLITE_OK) return fail(rc);
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_.get(),
                            "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &stmt, nullptr);
    upsert_.reset(stmt);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_prepare_v2(db_.get(), "DELETE FROM settings WHERE key = ?1", -1, &stmt, nullptr);
    erase_.reset(stmt);
    if (rc != SQLITE_OK) return fail(rc);
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        fileDev_ = st.st_dev;
        fileIno_ = st.st_ino;
    }
    return SQLITE_OK;
}

int SqliteSettingsStore::OpenReadOnly(std::string& error) {
    // Read-only storage cannot take the shared-memory file of WAL; immutable reads without it.
    for (const char* query : {"mode=ro", "immutable=1"}) {
        Close();
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(FileUri(path_, query).c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        db_.reset(raw);
        if (rc != SQLITE_OK) {
            error = Message(rc, db_.get());
            continue;
        }
        sqlite3_stmt* probe = nullptr;
        int prc = sqlite3_prepare_v2(db_.get(), "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
        Stmt p(probe);
        if (prc == SQLITE_OK && (prc = sqlite3_step(p.get())) == SQLITE_ROW) return SQLITE_OK;
        error = sqlite3_errmsg(db_.get());
        // Held by someone: reading without locks could see half a write.
        if (IsBusy(prc) || IsBusy(sqlite3_extended_errcode(db_.get()))) break;
    }
    Close();
    return SQLITE_CANTOPEN;
}

void SqliteSettingsStore::LostLock() {
    if (writable_.exchange(false))
        Log::Error("settings store: another game took this data directory; this one stops writing and waits");
    health_ = StoreHealth::InUse;
}

bool SqliteSettingsStore::MayWrite() {
    if (!writable_) return health_ != StoreHealth::InUse;
    if (lock_.Hold()) return true;
    LostLock();
    return false;
}

bool SqliteSettingsStore::HandoverAsked(bool& ours) const {
    // Asked a few times a second: a stat, and nothing allocated, while nobody asks.
    struct stat st {};
    if (::stat(handoverPath_.c_str(), &st) != 0) return false;
    const auto written = std::chrono::system_clock::from_time_t(st.st_mtime);
    if (std::chrono::system_clock::now() - written > kHandoverLapses) return false;
    std::ifstream in(handoverPath_);
    std::string who;
    std::getline(in, who);
    ours = who == token_;
    return true;
}

WriterEvent SqliteSettingsStore::PollWriter() {
    bool ours = false;
    const bool asked = HandoverAsked(ours);
    if (writable_) {
        if (!MayWrite()) return WriterEvent::None;
        if (!asked || ours) {
            answeredHandover_ = false;
            return WriterEvent::None;
        }
        if (answeredHandover_) return WriterEvent::None;
        answeredHandover_ = true;
        return WriterEvent::LetGoAsked;
    }
    // Only a game waiting for its turn takes the lock, and not while it is handed to another.
    if (health_ != StoreHealth::InUse || (asked && !ours)) return WriterEvent::None;
    return TakeOver() ? WriterEvent::TookOver : WriterEvent::None;
}

void SqliteSettingsStore::LetGo() {
    if (!writable_) return;
    if (!WaitUntilStored(kDrainTimeout)) Log::Warning("settings store: letting go before the last save was stored");
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !writing_; });
        writable_ = false;
        health_ = StoreHealth::InUse;
        pending_.clear();
        handedOver_ = false;
        Close();
    }
    dirty_.clear();
    lock_.Release();
    Log::Info("settings store: another game asked to play on this data directory; this one waits");
}

void SqliteSettingsStore::AskToWrite() {
    if (writable_) return;
    std::ofstream(handoverPath_, std::ios::trunc) << token_ << "\n";
}

bool SqliteSettingsStore::TakeOver() {
    if (!lock_.Hold()) return false;
    std::string error;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !writing_; });
    Close();
    values_.clear();
    int rc = Open(error);
    if (rc == SQLITE_OK) rc = ReadAll(error);
    if (rc != SQLITE_OK) {
        // What the other game left is not to be written over unread; the lock stays, so nobody does.
        values_.clear();
        Close();
        health_ = StoreHealth::Unread;
        Log::Error(std::string("settings store: cannot read ") + kFileName + " to take over (" + error + ")");
        return false;
    }
    onDisk_ = values_;
    dirty_.clear();
    lastFailed_ = false;
    writable_ = true;
    health_ = StoreHealth::Ok;
    std::error_code ec;
    fs::remove(handoverPath_, ec);
    Log::Info("settings store: this game writes the data directory now");
    return true;
}

void SqliteSettingsStore::Close() {
    upsert_.reset();
    erase_.reset();
    db_.reset();
}

void SqliteSettingsStore::SetAside() {
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string suffix = ".bad-" + std::to_string(stamp);
    // The log and the shared-memory file belong to the damaged file: replayed into a new one they
    // would damage it again.
    for (const char* part : {"", "-wal", "-shm"}) {
        const std::string from = path_ + part;
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, path_ + suffix + part, ec);
        if (ec)
            Log::Error(std::string("settings store: cannot move ") + kFileName + part + " aside (" + ec.message() +
                       ")");
    }
}

bool SqliteSettingsStore::FileReplaced() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR;
    return st.st_dev != fileDev_ || st.st_ino != fileIno_;
}

void SqliteSettingsStore::Write(const Changes& batch, Changes& failed, std::string& error) {
    Changes work = batch;
    if (fileIno_ != 0 && FileReplaced()) {
        // The file (or its whole directory) went away under the game: an open connection would
        // go on writing into the removed file. Make it anew and put everything back.
        Log::Error(std::string("settings store: ") + kFileName + " was removed while the game ran; writing it again");
        Close();
        fileIno_ = 0;
        for (const auto& [key, value] : onDisk_) work.emplace(key, value);  // the batch's newer values stay
    }
    // The lock file may have been deleted and taken by another game since the last write.
    if (db_ && !lock_.Hold()) {
        LostLock();
        failed = std::move(work);
        return;
    }
    if (!db_) {
        const int rc = Open(error);
        if (rc == kInUse) LostLock();
        if (rc != SQLITE_OK) {
            failed = std::move(work);
            return;
        }
    }
    // One transaction for the whole batch: one sync, and the save and its stamp land together. Only
    // when that fails is each key tried on its own, so that one value the disk refuses (too big for
    // the space left) holds back no other but its own key's: a key "K" waits while a key beside it,
    // "K.name", is refused, so the save never lands without the progress written with it.
    if (WriteAll(work, error)) {
        for (const auto& [key, value] : work) {
            if (value) onDisk_[key] = *value;
            else onDisk_.erase(key);
        }
        return;
    }
    bool broken = false;
    std::vector<std::string> refused;
    auto besideARefusal = [&refused](const std::string& key) {
        return std::any_of(refused.begin(), refused.end(), [&key](const std::string& r) {
            return r.size() > key.size() + 1 && r.compare(0, key.size(), key) == 0 && r[key.size()] == '.' &&
                   r.find('.', key.size() + 1) == std::string::npos;
        });
    };
    // Backwards, every "K.name" comes before its "K".
    for (auto it = work.rbegin(); it != work.rend(); ++it) {
        const auto& [key, value] = *it;
        std::string why;
        if (besideARefusal(key)) {
            failed.emplace(key, value);
            refused.push_back(key);
        } else if (WriteOne(key, value, why)) {
            if (value) onDisk_[key] = *value;
            else onDisk_.erase(key);
        } else {
            failed.emplace(key, value);
            refused.push_back(key);
            error = why;
            broken = true;
        }
    }
    // Start over from a fresh connection next time: the file may have been replaced or repaired.
    if (broken) Close();
}

bool SqliteSettingsStore::WriteAll(const Changes& batch, std::string& error) {
    sqlite3* db = db_.get();
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    for (const auto& [key, value] : batch) {
        if (!WriteOne(key, value, error)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

bool SqliteSettingsStore::WriteOne(const std::string& key, const std::optional<std::string>& value,
                                   std::string& error) {
    if (key.size() > INT_MAX || (value && value->size() > INT_MAX)) {
        error = "value too large";
        return false;
    }
    sqlite3_stmt* stmt = value ? upsert_.get() : erase_.get();
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) sqlite3_bind_text(stmt, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db_.get());
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}
