#pragma once

// The stored settings' SQLite file: one table of integers and texts by key. Only the settings'
// writer thread uses an open file; nothing here waits longer than the busy time it is given.

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace engine {

struct SettingValue {
    bool isInt = false;
    int64_t ival = 0;
    std::string sval;
    bool operator==(const SettingValue&) const = default;
};

struct SettingRow {
    std::string key;
    SettingValue value;
};

// One change, in the order it was made.
struct SettingChange {
    enum class Kind { Set, Delete, DeleteAll };
    Kind kind = Kind::Set;
    std::string key;
    SettingValue value;
};

class SettingsFile {
  public:
    enum class Result { ok, locked, corrupt, failed };

    SettingsFile(std::string path, std::vector<std::string> keepOnCorruption);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // Opens the file (made when absent) and reads every row into `rows`. A file that SQLite
    // reports corrupt or not a database is set aside (".corrupt") for an empty one that keeps the
    // rows of the kept keys it could still read; those rows come back in `rows`. A lock held by
    // another process answers `locked` and changes nothing. `busyMs` is the longest wait for it.
    Result Load(std::vector<SettingRow>& rows, int busyMs);
    // Writes the changes in one transaction, all or none.
    Result Apply(const std::vector<SettingChange>& changes, int busyMs);
    // The text of the last failure.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    Result Open();
    Result Prepare();
    Result ReadAll(std::vector<SettingRow>& rows);
    std::vector<SettingRow> Salvage();
    Result SetAside(std::vector<SettingRow>& rows);
    Result Exec(const char* sql);
    Result Classify(int rc);
    void Close();

    std::string path_;
    std::vector<std::string> keep_;
    sqlite3* db_ = nullptr;
    std::string error_;
};

}  // namespace engine
