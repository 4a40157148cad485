#include "Host/Native/SqliteSettingsStore.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Engine/Log.h"

namespace fs = std::filesystem;

namespace {
// Long enough for a slow disk to take the last save, short enough that quitting never hangs.
constexpr std::chrono::milliseconds kDrainTimeout{3000};
constexpr int kBusyTimeoutMs = 2000;

bool IsDamaged(int rc) { return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT; }

// Log lines name the file only: the full path carries the user's home directory.
const char* kFileName = "settings.db";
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

SqliteSettingsStore::SqliteSettingsStore(std::string directory) : directory_(std::move(directory)) {
    if (directory_.empty()) throw std::invalid_argument("SqliteSettingsStore: empty data directory");
    path_ = (fs::path(directory_) / kFileName).string();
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

void SqliteSettingsStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    dirty_.insert(key);
}

void SqliteSettingsStore::DeleteKey(const std::string& key) {
    if (values_.erase(key) != 0) dirty_.insert(key);
}

std::vector<std::string> SqliteSettingsStore::Keys() {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

void SqliteSettingsStore::Save() {
    // Copy the changes out before taking the lock, so the writer is never held up by the copies.
    Changes changes;
    for (const std::string& key : dirty_) {
        auto it = values_.find(key);
        changes.emplace(key, it == values_.end() ? std::nullopt : std::optional<std::string>(it->second));
    }
    dirty_.clear();
    {
        std::lock_guard lock(mutex_);
        // merge() moves over only the keys `changes` lacks: where both have a key, the newer value wins.
        changes.merge(pending_);
        pending_.swap(changes);
        if (pending_.empty()) return;
        handedOver_ = true;
    }
    wake_.notify_one();
    // `changes` now holds the superseded values and is freed here, outside the lock.
}

bool SqliteSettingsStore::StoredLocked() const { return !writing_ && !handedOver_ && pending_.empty(); }

bool SqliteSettingsStore::WaitUntilStored(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    idle_.wait_for(lock, timeout, [this] {
        return StoredLocked() || (!writing_ && !handedOver_ && lastFailed_);
    });
    return StoredLocked();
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
        const bool ok = Write(batch, error);
        if (!ok) {
            Log::Error("settings store: could not write " + std::to_string(batch.size()) + " key(s) to " +
                       kFileName + " (" + error + "); kept for the next save");
        } else if (failedBefore) {
            Log::Info(std::string("settings store: ") + kFileName + " is written again");
        }

        lock.lock();
        // A failed batch goes back, under any newer value handed over meanwhile.
        if (!ok) pending_.merge(batch);
        writing_ = false;
        lastFailed_ = !ok;
        idle_.notify_all();
    }
}

void SqliteSettingsStore::Load() {
    std::string error;
    int rc = Open(error);
    if (rc == SQLITE_OK) rc = ReadAll(error);
    if (IsDamaged(rc)) {
        Log::Error(std::string("settings store: ") + kFileName + " is damaged (" + error +
                   "); it is kept aside and the settings start empty");
        values_.clear();
        Close();
        SetAside();
        rc = Open(error);
        if (rc == SQLITE_OK) rc = ReadAll(error);
    }
    if (rc != SQLITE_OK) {
        Log::Error(std::string("settings store: cannot open ") + kFileName + " (" + error +
                   "); going on without it, retrying at every save");
        values_.clear();
        Close();
    }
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
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);
    auto fail = [&](int code) {
        error = db_ ? sqlite3_errmsg(db_.get()) : sqlite3_errstr(code);
        Close();
        return code;
    };
    if (rc != SQLITE_OK) return fail(rc);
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
    return SQLITE_OK;
}

void SqliteSettingsStore::Close() {
    upsert_.reset();
    erase_.reset();
    db_.reset();
}

void SqliteSettingsStore::SetAside() {
    const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::string suffix = ".bad-" + std::to_string(stamp);
    // The log and the shared-memory file belong to the damaged file: replayed into a new one they
    // would damage it again.
    for (const char* part : {"", "-wal", "-shm"}) {
        const std::string from = path_ + part;
        std::error_code ec;
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, path_ + suffix + part, ec);
        if (ec) Log::Error(std::string("settings store: cannot move ") + kFileName + part + " aside (" +
                           ec.message() + ")");
    }
}

bool SqliteSettingsStore::Write(const Changes& batch, std::string& error) {
    if (!db_ && Open(error) != SQLITE_OK) return false;
    sqlite3* db = db_.get();
    bool inTransaction = false;
    auto fail = [&] {
        error = sqlite3_errmsg(db);
        if (inTransaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // Start over from a fresh connection next time: the file may have been replaced or repaired.
        Close();
        return false;
    };
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    inTransaction = true;
    for (const auto& [key, value] : batch) {
        if (key.size() > INT_MAX || (value && value->size() > INT_MAX)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            error = "value too large";
            return false;
        }
        sqlite3_stmt* stmt = value ? upsert_.get() : erase_.get();
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) sqlite3_bind_text(stmt, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) return fail();
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    return true;
}
