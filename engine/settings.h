#pragma once

// Stored settings: integers and texts by key in one SQLite table. Every write is on disk when the
// call returns. A file that another process holds locked is waited for, never replaced; only a
// file that SQLite reports corrupt or not a database is set aside (renamed to ".corrupt") for an
// empty store, which keeps the values of `keepOnCorruption` that could still be read from it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Settings {
  public:
    explicit Settings(std::string path, std::vector<std::string> keepOnCorruption = {});
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The store of the running game (null until one is opened with SetCurrent).
    static Settings* Current();
    static void SetCurrent(Settings* s);

    int GetInt(const std::string& key, int fallback = 0) const;
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::string& path() const { return path_; }
    bool ok() const { return db_ != nullptr; }

  private:
    enum class Opened { ok, locked, corrupt, failed };
    struct Row {
        std::string key;
        bool isInt;
        int64_t ival;
        std::string sval;
    };

    Opened Open();
    Opened Prepare() const;
    bool Ready() const;
    void SetAside();
    std::vector<Row> Salvage() const;
    void OpenInMemory();
    int Step(sqlite3_stmt* st) const;
    int Exec(const char* sql) const;
    std::optional<std::string> Read(const std::string& key, bool wantInt, int64_t* ival) const;
    void Write(const std::string& key, bool isInt, int64_t ival, const std::string& sval);

    std::string path_;
    std::vector<std::string> keep_;
    sqlite3* db_ = nullptr;
    mutable bool ready_ = false;  // the table exists and the file passed its check
};

}  // namespace engine
