#pragma once

// Game records kept on the device: one file per table under the records folder, a line appended
// per entry (client/core/dice_record.h), so that a stop of the app at any moment loses at most the
// line being written; and, until this client has revealed it, its own seed for the table in a
// file of its own. Files are readable by their owner only. A table id that is not a plain name
// is stored under its SHA-256, so no server text shapes a path.
//
//   DiceRecordStore store(dataDir + "/dice-records");
//   store.Append("5eed0fd1ce7ab1e5", entry);
//   std::optional<std::vector<Json>> back = store.Load("5eed0fd1ce7ab1e5");

#include <optional>
#include <string>
#include <vector>

#include "client/core/server_value.h"

namespace client {

class DiceRecordStore {
  public:
    explicit DiceRecordStore(std::string folder);

    const std::string& folder() const { return folder_; }
    // The record file of a table (it may not exist yet).
    std::string PathOf(const std::string& tableId) const;

    // Appends an entry to the table's record, starting the file with the record's header line;
    // false (and a log line) when it cannot be written.
    bool Append(const std::string& tableId, const Json& entry);
    // The table's record as kept; nullopt when there is none or it does not read.
    std::optional<std::vector<Json>> Load(const std::string& tableId) const;

    void SaveSeed(const std::string& tableId, const std::string& seedHex);
    std::string LoadSeed(const std::string& tableId) const;  // "" when none is kept
    void ForgetSeed(const std::string& tableId);

    // Copies the table's record into `destFolder` as "ludo-dice-<name>.jsonl"; the copy's path,
    // or nullopt when it could not be written.
    std::optional<std::string> SaveCopy(const std::string& tableId,
                                        const std::string& destFolder) const;
    // Keeps the `keep` newest records (and their seeds), removing older ones.
    void Prune(size_t keep);

    // The file name of a table's files, without extension.
    static std::string NameOf(const std::string& tableId);

  private:
    bool EnsureFolder() const;

    std::string folder_;
};

}  // namespace client
