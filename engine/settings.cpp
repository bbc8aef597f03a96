#include "engine/settings.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/log.h"

namespace engine {

namespace {
Settings* gCurrent = nullptr;

constexpr int kBusyTimeoutMs = 1000;  // SQLite's own wait for a lock, per statement
constexpr int kBusyRetries = 4;       // then the statement is tried again this many times

bool IsLocked(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}
bool IsCorrupt(int rc) {
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, is_int INTEGER NOT NULL, ival "
    "INTEGER, sval TEXT)";

// The stored settings hold the account's token: the file is its owner's alone. SQLite gives its
// journal files the database file's mode, so the file is made (or set) that way before it opens.
void MakeOwnerOnly(const std::string& path) {
    if (path.empty() || path == ":memory:") return;
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        if (::chmod(file.c_str(), 0600) != 0 && *suffix == '\0')
            log::Error("settings: cannot make {} readable by its owner only", path);
    }
}

// One statement, prepared and finalised around a call.
class Statement {
  public:
    // Preparing reads the schema, which waits for a lock like any statement.
    Statement(sqlite3* db, const char* sql) {
        for (int attempt = 0; db && attempt <= kBusyRetries; ++attempt) {
            const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
            if (rc == SQLITE_OK) return;
            stmt_ = nullptr;
            if (!IsLocked(rc)) return;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};
}  // namespace

Settings* Settings::Current() {
    return gCurrent;
}
void Settings::SetCurrent(Settings* s) {
    gCurrent = s;
}

Settings::Settings(std::string path, std::vector<std::string> keepOnCorruption)
    : path_(std::move(path)), keep_(std::move(keepOnCorruption)) {
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    switch (Open()) {
        case Opened::ok:
            return;
        case Opened::locked:
            // Kept open: every later call waits for the lock again, and nothing is thrown away.
            log::Error("settings: {} stays locked by another process; reading it again later",
                       path_);
            return;
        case Opened::corrupt:
            SetAside();
            return;
        case Opened::failed:
            log::Error("settings: {} cannot be opened; settings live in memory only", path_);
            sqlite3_close(db_);
            db_ = nullptr;
            OpenInMemory();
            return;
    }
}

Settings::~Settings() {
    if (gCurrent == this) gCurrent = nullptr;
    sqlite3_close(db_);
}

int Settings::Step(sqlite3_stmt* st) const {
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_step(st);
        if (!IsLocked(rc) || attempt == kBusyRetries) return rc;
        if (attempt == 0) log::Info("settings: {} is locked by another process; waiting", path_);
        sqlite3_reset(st);
    }
}

int Settings::Exec(const char* sql) const {
    for (int attempt = 0;; ++attempt) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (rc == SQLITE_OK) return rc;
        if (IsLocked(rc) && attempt < kBusyRetries) {
            if (attempt == 0)
                log::Info("settings: {} is locked by another process; waiting", path_);
            sqlite3_free(err);
            continue;
        }
        log::Error("settings: \"{}\" failed in {}: {}", sql, path_, err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        return rc;
    }
}

Settings::Opened Settings::Open() {
    MakeOwnerOnly(path_);
    if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) {
        log::Error("settings: cannot open {}: {}", path_, db_ ? sqlite3_errmsg(db_) : "no memory");
        return Opened::failed;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    const Opened o = Prepare();
    ready_ = o == Opened::ok;
    return o;
}

// Reading the schema and the check are what find a file that is not a database.
Settings::Opened Settings::Prepare() const {
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kCreate}) {
        const int rc = Exec(sql);
        if (rc == SQLITE_OK) continue;
        return IsLocked(rc) ? Opened::locked : IsCorrupt(rc) ? Opened::corrupt : Opened::failed;
    }
    Statement check(db_, "PRAGMA quick_check");
    if (!check) {
        const int rc = sqlite3_errcode(db_);
        return IsLocked(rc) ? Opened::locked : IsCorrupt(rc) ? Opened::corrupt : Opened::failed;
    }
    const int rc = Step(check.get());
    if (IsLocked(rc)) return Opened::locked;
    if (rc != SQLITE_ROW) return IsCorrupt(rc) ? Opened::corrupt : Opened::failed;
    const unsigned char* verdict = sqlite3_column_text(check.get(), 0);
    return verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok" ? Opened::ok
                                                                                  : Opened::corrupt;
}

bool Settings::Ready() const {
    if (!ready_ && db_) ready_ = Prepare() == Opened::ok;
    return ready_;
}

// The rows of the kept keys that the damaged file still gives up, each read on its own.
std::vector<Settings::Row> Settings::Salvage() const {
    std::vector<Row> rows;
    for (const std::string& key : keep_) {
        Statement st(db_, "SELECT is_int, ival, sval FROM prefs WHERE key = ?1");
        if (!st) break;  // no readable table at all
        sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st.get()) != SQLITE_ROW) continue;
        const unsigned char* text = sqlite3_column_text(st.get(), 2);
        rows.push_back({key, sqlite3_column_int(st.get(), 0) != 0,
                        sqlite3_column_int64(st.get(), 1),
                        text ? std::string(reinterpret_cast<const char*>(text)) : std::string()});
    }
    return rows;
}

void Settings::SetAside() {
    log::Error("settings: {} is corrupt; it is kept as {}.corrupt and settings start empty", path_,
               path_);
    const std::vector<Row> rows = Salvage();
    sqlite3_close(db_);
    db_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".corrupt", ec);
    if (ec) std::filesystem::remove(path_, ec);
    std::filesystem::rename(path_ + "-wal", path_ + ".corrupt-wal", ec);
    std::filesystem::remove(path_ + "-shm", ec);
    if (Open() != Opened::ok) {
        log::Error("settings: {} cannot be created; settings live in memory only", path_);
        sqlite3_close(db_);
        db_ = nullptr;
        OpenInMemory();
    }
    for (const Row& r : rows) Write(r.key, r.isInt, r.ival, r.sval);
    if (!rows.empty())
        log::Info("settings: {} of {} kept keys recovered from the corrupt file", rows.size(),
                  keep_.size());
}

void Settings::OpenInMemory() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK || Exec(kCreate) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    ready_ = true;
}

std::optional<std::string> Settings::Read(const std::string& key, bool wantInt,
                                          int64_t* ival) const {
    if (!Ready()) return std::nullopt;
    Statement st(db_, "SELECT is_int, ival, sval FROM prefs WHERE key = ?1");
    if (!st) return std::nullopt;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = Step(st.get());
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            log::Error("settings: reading \"{}\" failed: {}", key, sqlite3_errstr(rc));
        return std::nullopt;
    }
    bool isInt = sqlite3_column_int(st.get(), 0) != 0;
    if (isInt != wantInt) return std::nullopt;  // a key holds one kind, as on the phone
    if (ival) *ival = sqlite3_column_int64(st.get(), 1);
    const unsigned char* text = sqlite3_column_text(st.get(), 2);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string{};
}

void Settings::Write(const std::string& key, bool isInt, int64_t ival, const std::string& sval) {
    if (!Ready()) {
        log::Error("settings: cannot write \"{}\": {} is not ready", key, path_);
        return;
    }
    Statement st(db_,
                 "INSERT INTO prefs (key, is_int, ival, sval) VALUES (?1, ?2, ?3, ?4) "
                 "ON CONFLICT(key) DO UPDATE SET is_int = ?2, ival = ?3, sval = ?4");
    if (!st) {
        log::Error("settings: cannot write \"{}\"", key);
        return;
    }
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(st.get(), 2, isInt ? 1 : 0);
    sqlite3_bind_int64(st.get(), 3, ival);
    sqlite3_bind_text(st.get(), 4, sval.c_str(), static_cast<int>(sval.size()), SQLITE_TRANSIENT);
    if (const int rc = Step(st.get()); rc != SQLITE_DONE)
        log::Error("settings: writing \"{}\" failed: {}", key, sqlite3_errstr(rc));
}

int Settings::GetInt(const std::string& key, int fallback) const {
    int64_t v = 0;
    return Read(key, true, &v) ? static_cast<int>(v) : fallback;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    auto v = Read(key, false, nullptr);
    return v ? *v : fallback;
}

void Settings::SetInt(const std::string& key, int value) {
    Write(key, true, value, "");
}
void Settings::SetString(const std::string& key, const std::string& value) {
    Write(key, false, 0, value);
}

bool Settings::HasKey(const std::string& key) const {
    if (!Ready()) return false;
    Statement st(db_, "SELECT 1 FROM prefs WHERE key = ?1");
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return Step(st.get()) == SQLITE_ROW;
}

void Settings::DeleteKey(const std::string& key) {
    if (!Ready()) return;
    Statement st(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!st) return;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (const int rc = Step(st.get()); rc != SQLITE_DONE)
        log::Error("settings: deleting \"{}\" failed: {}", key, sqlite3_errstr(rc));
}

void Settings::DeleteAll() {
    if (Ready()) Exec("DELETE FROM prefs");
}

}  // namespace engine
