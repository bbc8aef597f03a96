#pragma once

// Stored settings: integers and texts by key, held in memory and kept in one SQLite table. Reads
// answer from memory and writes change memory at once, so the frame thread never waits for the
// file: a writer thread of its own writes the changes to the file in the order they were made,
// and tries again, without end, while the file is locked or cannot be written.
//
// A file that another process holds locked at start is read once it is free; until then
// Loaded() is false, reads answer only what was written since the start (or the fallback), and
// the changes made meanwhile are applied over the file's values when they arrive. A caller that
// would replace a stored value it has not seen (a new account over the stored one) waits for
// Loaded(). Only a file that SQLite reports corrupt or not a database is set aside (renamed to
// ".corrupt") for an empty store, which keeps the values of `keepOnCorruption` that could still
// be read from it. A file that cannot be opened at all leaves the settings in memory only.
//
//   engine::Settings prefs(dir + "/prefs.db", {"UID"});
//   prefs.SetString("UID", id);           // in memory now, in the file moments later
//   if (prefs.Loaded()) use(prefs.GetString("UID"));

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/settings_file.h"

namespace engine {

class Settings {
  public:
    explicit Settings(std::string path, std::vector<std::string> keepOnCorruption = {});
    // Changes still waiting get a few seconds to reach the file; what is left then is logged.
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
    // The store works: on its file, or in memory when the file cannot be used at all.
    bool ok() const { return true; }
    // The file's values are in memory (or there is no file to wait for).
    bool Loaded() const;
    // Changes made that are not in the file yet.
    size_t PendingWrites() const;
    // Waits until the file has been read and holds every change made so far; false when
    // `seconds` pass first. For tests and the end of a run, never the frame thread.
    bool Flush(double seconds) const;

  private:
    using Clock = std::chrono::steady_clock;
    void Change(SettingChange change);
    void Run();
    bool LoadFile(std::unique_lock<std::mutex>& lock);
    bool WriteBatch(std::unique_lock<std::mutex>& lock);
    void Pause(std::unique_lock<std::mutex>& lock);

    const std::string path_;
    SettingsFile file_;  // the writer thread's once it runs

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;    // the writer: a change or the stop
    mutable std::condition_variable landed_;  // Flush: the file caught up
    std::map<std::string, SettingValue> values_;
    std::deque<SettingChange> pending_;
    bool loaded_ = false;
    bool memoryOnly_ = false;
    bool stopping_ = false;
    Clock::time_point giveUpAt_{};
    std::chrono::milliseconds backoff_{0};
    bool failing_ = false;  // the last attempt failed (logged once per streak)
    std::thread writer_;
};

}  // namespace engine
