/*
 * Splits stored settings between a map that callers use and a thread that brings it to disk.
 * Change updates values_ and appends to pending_ under one lock; Run first gets the file read if
 * the constructor could not, then drains pending_ in batches from the front. The mutex guards both
 * and the state flags, and the writer releases it around its file access, so callers wait only for
 * memory work. A change leaves pending_ only after a transaction that covers it succeeded, or when
 * the file is given up for memory.
 */
#include "engine/settings.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {

namespace {

// Not owned; the destructor of the store it points at clears it.
Settings* gCurrent = nullptr;

constexpr int kBusyMs = 200;  // the writer's wait inside SQLite for one attempt
constexpr std::chrono::milliseconds kFirstBackoff{50};
constexpr std::chrono::milliseconds kMaxBackoff{1000};
constexpr std::chrono::seconds kExitWait{3};  // for the last changes when the program ends
constexpr size_t kBatch = 256;                // changes per transaction

// Used both for a change as it is made and for replaying the queue over loaded rows, so the two
// give the same result.
void ApplyTo(std::map<std::string, SettingValue>& values, const SettingChange& c) {
    switch (c.kind) {
        case SettingChange::Kind::Set:
            values[c.key] = c.value;
            break;
        case SettingChange::Kind::Delete:
            values.erase(c.key);
            break;
        case SettingChange::Kind::DeleteAll:
            values.clear();
            break;
    }
}

}  // namespace

Settings* Settings::Current() {
    return gCurrent;
}
void Settings::SetCurrent(Settings* s) {
    gCurrent = s;
}

Settings::Settings(std::string path, std::vector<std::string> keepOnCorruption)
    : path_(std::move(path)), file_(path_, std::move(keepOnCorruption)) {
    // The first attempt does not wait for a lock: a locked file is read by the writer later.
    std::vector<SettingRow> rows;
    switch (file_.Load(rows, 0)) {
        case SettingsFile::Result::ok:
            for (SettingRow& r : rows) values_[r.key] = std::move(r.value);
            loaded_ = true;
            break;
        case SettingsFile::Result::failed:
            log::Error("settings: {} cannot be opened ({}); settings live in memory only", path_,
                       file_.error());
            // Counts as loaded, since no file values will come; with memoryOnly_ set, Change
            // queues nothing.
            loaded_ = memoryOnly_ = true;
            break;
        case SettingsFile::Result::locked:
        case SettingsFile::Result::corrupt:
            log::Info("settings: {} is locked by another process; it is read once it is free",
                      path_);
            // Makes LoadFile report when the file is read at last.
            failing_ = true;
            break;
    }
    // Started last: the code above uses the members without the lock, which is right only while no
    // second thread exists.
    writer_ = std::thread([this] { Run(); });
}

Settings::~Settings() {
    if (gCurrent == this) gCurrent = nullptr;
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the writer cannot miss the stop between its test and its sleep.
        // The deadline is checked between attempts, so one already under way ends first.
        stopping_ = true;
        giveUpAt_ = Clock::now() + kExitWait;
    }
    wake_.notify_all();
    writer_.join();
}

// --- the frame thread's side: memory only

int Settings::GetInt(const std::string& key, int fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    // A key holds one kind, as on the phone: a text is no integer.
    return it != values_.end() && it->second.isInt ? static_cast<int>(it->second.ival) : fallback;
}

std::string Settings::GetString(const std::string& key, const std::string& fallback) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    return it != values_.end() && !it->second.isInt ? it->second.sval : fallback;
}

bool Settings::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) != 0;
}

bool Settings::Loaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

size_t Settings::PendingWrites() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

bool Settings::Flush(double seconds) const {
    std::unique_lock lock(mutex_);
    // The whole queue must be empty, not just the part present at the call, so a steady flow of
    // new changes can prolong the wait.
    return landed_.wait_for(lock, std::chrono::duration<double>(seconds),
                            [this] { return loaded_ && pending_.empty(); });
}

void Settings::SetInt(const std::string& key, int value) {
    Change({SettingChange::Kind::Set, key, {true, value, ""}});
}
void Settings::SetString(const std::string& key, const std::string& value) {
    Change({SettingChange::Kind::Set, key, {false, 0, value}});
}
void Settings::DeleteKey(const std::string& key) {
    Change({SettingChange::Kind::Delete, key, {}});
}
void Settings::DeleteAll() {
    Change({SettingChange::Kind::DeleteAll, {}, {}});
}

void Settings::Change(SettingChange change) {
    {
        std::lock_guard lock(mutex_);
        // Memory and queue change under one lock, so the queue has the order in which values_
        // changed.
        ApplyTo(values_, change);
        if (!memoryOnly_) pending_.push_back(std::move(change));
    }
    wake_.notify_one();
}

// --- the writer thread

void Settings::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Work left is an unread file or a queued change. After the stop the loop goes on until
        // neither is left or the deadline passes.
        const bool waiting = !loaded_ || !pending_.empty();
        if (stopping_ && (!waiting || Clock::now() >= giveUpAt_)) break;
        if (!loaded_) {
            if (!LoadFile(lock)) Pause(lock);
            continue;
        }
        if (pending_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
            continue;
        }
        if (!WriteBatch(lock)) Pause(lock);
    }
    if (!loaded_)
        log::Error("settings: {} was never free to read; {} changes of this run are not stored",
                   path_, pending_.size());
    else if (!pending_.empty())
        log::Error("settings: {} changes could not be written to {} before the end",
                   pending_.size(), path_);
}

// The file's values, with every change made meanwhile applied over them in order.
bool Settings::LoadFile(std::unique_lock<std::mutex>& lock) {
    // The frame thread may add changes while the lock is off, so pending_ is read only after it is
    // taken again.
    lock.unlock();
    std::vector<SettingRow> rows;
    const SettingsFile::Result r = file_.Load(rows, kBusyMs);
    lock.lock();
    if (r == SettingsFile::Result::failed) {
        log::Error("settings: {} cannot be opened ({}); settings live in memory only", path_,
                   file_.error());
        loaded_ = memoryOnly_ = true;
        pending_.clear();
        landed_.notify_all();
        return true;
    }
    if (r != SettingsFile::Result::ok) return false;
    std::map<std::string, SettingValue> values;
    for (SettingRow& row : rows) values[row.key] = std::move(row.value);
    // A file row A=1 with a queued Set A=2 gives 2 in memory. The queue stays as it is, since the
    // file does not hold these changes yet.
    for (const SettingChange& c : pending_) ApplyTo(values, c);
    values_ = std::move(values);
    loaded_ = true;
    if (failing_) log::Info("settings: {} is free again and read", path_);
    failing_ = false;
    backoff_ = {};
    landed_.notify_all();
    return true;
}

bool Settings::WriteBatch(std::unique_lock<std::mutex>& lock) {
    const size_t n = std::min(kBatch, pending_.size());
    // Copied, not removed: only this thread takes from the front, so the first n are still the
    // same after the write. 600 waiting changes go out as 256, 256 and 88.
    std::vector<SettingChange> batch(pending_.begin(), pending_.begin() + static_cast<long>(n));
    lock.unlock();
    SettingsFile::Result r = file_.Apply(batch, kBusyMs);
    if (r == SettingsFile::Result::corrupt) {
        // Damaged under us: set aside, and the file starts again from what memory holds.
        std::vector<SettingRow> salvaged;
        if (file_.Load(salvaged, kBusyMs) == SettingsFile::Result::ok) {
            lock.lock();
            // values_ already reflects the whole queue, so a full rewrite covers everything queued
            // up to now, and changes made during the write stay queued. The leading DeleteAll
            // clears the rows that Load left in the file.
            batch = {{SettingChange::Kind::DeleteAll, {}, {}}};
            for (const auto& [key, value] : values_)
                batch.push_back({SettingChange::Kind::Set, key, value});
            const size_t all = pending_.size();
            lock.unlock();
            r = file_.Apply(batch, kBusyMs);
            if (r == SettingsFile::Result::ok) {
                lock.lock();
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(all));
                landed_.notify_all();
                return true;
            }
        }
    }
    lock.lock();
    if (r == SettingsFile::Result::ok) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(n));
        if (failing_) log::Info("settings: {} is written again", path_);
        failing_ = false;
        backoff_ = {};
        if (pending_.empty()) landed_.notify_all();
        return true;
    }
    if (!failing_) {
        if (r == SettingsFile::Result::locked)
            log::Info("settings: {} is locked by another process; {} changes wait for it", path_,
                      pending_.size());
        else
            log::Error("settings: writing {} failed ({}); trying again", path_, file_.error());
    }
    failing_ = true;
    return false;
}

// The next attempt after a pause that grows to a second, or at once when the run ends.
void Settings::Pause(std::unique_lock<std::mutex>& lock) {
    // Starting from 0, the pauses run 50, 100, 200, 400, 800 and then 1000 ms.
    backoff_ = std::clamp(backoff_ * 2, kFirstBackoff, kMaxBackoff);
    if (stopping_) return;
    // A new change wakes this wait but does not end it; only the stop or the timeout does.
    wake_.wait_for(lock, backoff_, [this] { return stopping_; });
}

}  // namespace engine
