#include "engine/settings.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "engine/log.h"

namespace engine {

namespace {
Settings* gCurrent = nullptr;

// One statement, prepared and finalised around a call.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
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

Settings::Settings(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (!Open()) Recreate();
}

Settings::~Settings() {
    if (gCurrent == this) gCurrent = nullptr;
    sqlite3_close(db_);
}

bool Settings::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        log::Error("settings: \"{}\" failed in {}: {}", sql, path_, err ? err : "unknown");
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool Settings::Open() {
    if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) {
        log::Error("settings: cannot open {}: {}", path_, db_ ? sqlite3_errmsg(db_) : "no memory");
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // Reading the schema is what finds a file that is not a database.
    bool ok = Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") &&
              Exec(
                  "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, is_int INTEGER "
                  "NOT NULL, ival INTEGER, sval TEXT)");
    if (ok) {
        Statement check(db_, "PRAGMA quick_check");
        ok =
            check && sqlite3_step(check.get()) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0))) == "ok";
    }
    if (!ok) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    return ok;
}

void Settings::Recreate() {
    log::Error("settings: {} is unreadable or corrupt; starting with empty settings", path_);
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".corrupt", ec);
    if (ec) std::filesystem::remove(path_, ec);
    std::filesystem::remove(path_ + "-wal", ec);
    std::filesystem::remove(path_ + "-shm", ec);
    if (!Open()) {
        log::Error("settings: {} cannot be created; settings live in memory only", path_);
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK ||
            !Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY, is_int INTEGER NOT NULL, ival "
                  "INTEGER, sval TEXT)")) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
}

std::optional<std::string> Settings::Read(const std::string& key, bool wantInt,
                                          int64_t* ival) const {
    Statement st(db_, "SELECT is_int, ival, sval FROM prefs WHERE key = ?1");
    if (!st) return std::nullopt;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
    bool isInt = sqlite3_column_int(st.get(), 0) != 0;
    if (isInt != wantInt) return std::nullopt;  // a key holds one kind, as on the phone
    if (ival) *ival = sqlite3_column_int64(st.get(), 1);
    const unsigned char* text = sqlite3_column_text(st.get(), 2);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string{};
}

void Settings::Write(const std::string& key, bool isInt, int64_t ival, const std::string& sval) {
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
    if (sqlite3_step(st.get()) != SQLITE_DONE)
        log::Error("settings: writing \"{}\" failed: {}", key, sqlite3_errmsg(db_));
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
    Statement st(db_, "SELECT 1 FROM prefs WHERE key = ?1");
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

void Settings::DeleteKey(const std::string& key) {
    Statement st(db_, "DELETE FROM prefs WHERE key = ?1");
    if (!st) return;
    sqlite3_bind_text(st.get(), 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_step(st.get());
}

void Settings::DeleteAll() {
    if (db_) Exec("DELETE FROM prefs");
}

}  // namespace engine
