/*
 * Keeps the settings table in one SQLite file and sorts failures into locked, corrupt or failed,
 * on which the caller bases its next move. Load opens and checks the file and reads all rows;
 * Apply needs the connection that Load left open and writes a list of changes as one transaction.
 * Corruption found by Load leads to SetAside, which saves chosen rows, moves the file away and
 * starts a new one, while Apply just reports it. The text of a failure stays in error_ for the
 * caller's log.
 */
#include "engine/settings_file.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/log.h"

namespace engine {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, is_int INTEGER NOT NULL, ival "
    "INTEGER, sval TEXT)";

// The low byte is the primary code, and extended codes add detail above it: SQLITE_BUSY_SNAPSHOT
// is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool IsLocked(int rc) {
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}
bool IsCorrupt(int rc) {
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// The stored settings hold the account's token: the file is its owner's alone. SQLite gives its
// journal files the database file's mode, so the file is made (or set) that way before it opens.
void MakeOwnerOnly(const std::string& path) {
    if (path.empty() || path == ":memory:") return;
    // The mode counts only for a new file; chmod below covers one that exists. Closing any
    // descriptor drops the process's POSIX locks on the file, so this belongs before SQLite opens
    // it.
    const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string file = path + suffix;
        // Journal files are often absent, so only a failure on the database file itself is logged.
        if (::chmod(file.c_str(), 0600) != 0 && *suffix == '\0')
            log::Error("settings: cannot make {} readable by its owner only", path);
    }
}

// One statement, prepared and finalised around a use.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = db ? sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) : SQLITE_MISUSE;
        if (rc_ != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    int rc() const { return rc_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    void BindText(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so s need not outlive the call.
        sqlite3_bind_text(stmt_, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_OK;
};

std::string Column(sqlite3_stmt* st, int i) {
    const unsigned char* text = sqlite3_column_text(st, i);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Expects is_int, ival and sval side by side, starting at column first: 1 in ReadAll, where the
// key precedes them, and 0 in Salvage.
SettingValue ValueAt(sqlite3_stmt* st, int first) {
    return {sqlite3_column_int(st, first) != 0, sqlite3_column_int64(st, first + 1),
            Column(st, first + 2)};
}

}  // namespace

SettingsFile::SettingsFile(std::string path, std::vector<std::string> keepOnCorruption)
    : path_(std::move(path)), keep_(std::move(keepOnCorruption)) {}

SettingsFile::~SettingsFile() {
    Close();
}

void SettingsFile::Close() {
    // Statements must be finalised by now, or sqlite3_close refuses; a null handle does nothing.
    // Setting db_ to null makes the next Open start afresh.
    sqlite3_close(db_);
    db_ = nullptr;
}

SettingsFile::Result SettingsFile::Classify(int rc) {
    error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if (IsLocked(rc)) return Result::locked;
    if (IsCorrupt(rc)) return Result::corrupt;
    return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW ? Result::ok : Result::failed;
}

SettingsFile::Result SettingsFile::Exec(const char* sql) {
    return Classify(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

SettingsFile::Result SettingsFile::Open() {
    if (db_) return Result::ok;
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    MakeOwnerOnly(path_);
    // SQLite may hand back a connection even when opening fails, and that one has to be closed
    // too.
    if (sqlite3_open(path_.c_str(), &db_) != SQLITE_OK) {
        error_ = db_ ? sqlite3_errmsg(db_) : "no memory";
        Close();
        return Result::failed;
    }
    return Result::ok;
}

// Reading the schema and the check are what find a file that is not a database.
SettingsFile::Result SettingsFile::Prepare() {
    // WAL lets others read during a write, and FULL syncs the log at each commit.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", kCreate})
        if (Result r = Exec(sql); r != Result::ok) return r;
    Statement check(db_, "PRAGMA quick_check");
    if (!check) return Classify(check.rc());
    const int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        const Result r = Classify(rc);
        return r == Result::ok ? Result::failed : r;
    }
    // A sound file gives the single row ok; otherwise the rows name problems, and the first goes
    // into error_.
    if (Column(check.get(), 0) == "ok") return Result::ok;
    error_ = "quick_check: " + Column(check.get(), 0);
    return Result::corrupt;
}

SettingsFile::Result SettingsFile::ReadAll(std::vector<SettingRow>& rows) {
    rows.clear();
    Statement st(db_, "SELECT key, is_int, ival, sval FROM prefs");
    if (!st) return Classify(st.rc());
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        rows.push_back({Column(st.get(), 0), ValueAt(st.get(), 1)});
    if (rc != SQLITE_DONE) {
        // Half a table must not pass for the whole.
        rows.clear();
        return Classify(rc);
    }
    return Result::ok;
}

// The rows of the kept keys that the damaged file still gives up, each read on its own.
std::vector<SettingRow> SettingsFile::Salvage() {
    std::vector<SettingRow> rows;
    // A lookup by primary key touches few pages, so damage elsewhere in the file need not stop it.
    // A key that cannot be read is left out.
    for (const std::string& key : keep_) {
        Statement st(db_, "SELECT is_int, ival, sval FROM prefs WHERE key = ?1");
        if (!st) break;  // no readable table at all
        st.BindText(1, key);
        if (sqlite3_step(st.get()) == SQLITE_ROW) rows.push_back({key, ValueAt(st.get(), 0)});
    }
    return rows;
}

SettingsFile::Result SettingsFile::SetAside(std::vector<SettingRow>& rows) {
    log::Error("settings: {} is corrupt; it is kept as {}.corrupt and settings start empty", path_,
               path_);
    // Salvage needs the damaged file still open, and Close comes before the rename so that SQLite
    // has let go of it.
    rows = Salvage();
    Close();
    std::error_code ec;
    std::filesystem::rename(path_, path_ + ".corrupt", ec);
    // A file that cannot be renamed is removed, or Open would find the same damage again.
    if (ec) std::filesystem::remove(path_, ec);
    // The log moves along, since it can hold commits that the main file lacks and must not lie
    // beside the new one. The -shm file is only an index that SQLite can rebuild from the log.
    std::filesystem::rename(path_ + "-wal", path_ + ".corrupt-wal", ec);
    std::filesystem::remove(path_ + "-shm", ec);
    if (Result r = Open(); r != Result::ok) return r;
    if (Result r = Prepare(); r != Result::ok) {
        Close();
        return r == Result::corrupt ? Result::failed : r;  // a fresh file cannot be corrupt twice
    }
    std::vector<SettingChange> keep;
    for (const SettingRow& row : rows)
        keep.push_back({SettingChange::Kind::Set, row.key, row.value});
    if (!keep.empty() && Apply(keep, 1000) == Result::ok)
        log::Info("settings: {} of {} kept keys recovered from the corrupt file", rows.size(),
                  keep_.size());
    return Result::ok;
}

SettingsFile::Result SettingsFile::Load(std::vector<SettingRow>& rows, int busyMs) {
    rows.clear();
    if (Result r = Open(); r != Result::ok) return r;
    sqlite3_busy_timeout(db_, busyMs);
    Result r = Prepare();
    if (r == Result::corrupt) return SetAside(rows);
    if (r != Result::ok) {
        // Opened again at the next attempt: a lock may have gone by then.
        Close();
        return r;
    }
    r = ReadAll(rows);
    if (r == Result::corrupt) return SetAside(rows);
    return r;
}

SettingsFile::Result SettingsFile::Apply(const std::vector<SettingChange>& changes, int busyMs) {
    if (!db_) return Result::failed;
    sqlite3_busy_timeout(db_, busyMs);
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here, before
    // anything has changed.
    if (Result r = Exec("BEGIN IMMEDIATE"); r != Result::ok) return r;
    Statement set(db_,
                  "INSERT INTO prefs (key, is_int, ival, sval) VALUES (?1, ?2, ?3, ?4) "
                  "ON CONFLICT(key) DO UPDATE SET is_int = ?2, ival = ?3, sval = ?4");
    Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
    Statement all(db_, "DELETE FROM prefs");
    Result r = !set   ? Classify(set.rc())
               : !del ? Classify(del.rc())
               : !all ? Classify(all.rc())
                      : Result::ok;
    for (size_t i = 0; r == Result::ok && i < changes.size(); ++i) {
        const SettingChange& c = changes[i];
        sqlite3_stmt* st = nullptr;
        switch (c.kind) {
            case SettingChange::Kind::Set:
                st = set.get();
                set.BindText(1, c.key);
                sqlite3_bind_int(st, 2, c.value.isInt ? 1 : 0);
                sqlite3_bind_int64(st, 3, c.value.ival);
                set.BindText(4, c.value.sval);
                break;
            case SettingChange::Kind::Delete:
                st = del.get();
                del.BindText(1, c.key);
                break;
            case SettingChange::Kind::DeleteAll:
                st = all.get();
                break;
        }
        const int rc = sqlite3_step(st);
        // A statement must be reset before it can be bound and run again for the next change of
        // its kind.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) r = Classify(rc);
    }
    if (r == Result::ok) r = Exec("COMMIT");
    if (r != Result::ok) {
        const std::string why = error_;
        // Without the rollback the transaction could stay open, and the next BEGIN would then
        // fail.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        error_ = why;
    }
    return r;
}

}  // namespace engine
