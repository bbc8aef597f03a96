#pragma once

// Stored settings: integers and texts by key in one SQLite table. Every write is on disk when the
// call returns. A file that cannot be read is reported and replaced by an empty store.

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

namespace engine {

class Settings {
  public:
    explicit Settings(std::string path);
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
    bool Open();
    void Recreate();
    std::optional<std::string> Read(const std::string& key, bool wantInt, int64_t* ival) const;
    void Write(const std::string& key, bool isInt, int64_t ival, const std::string& sval);
    bool Exec(const char* sql);

    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace engine
