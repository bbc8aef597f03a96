/*
 * Keeps table records and unrevealed seeds as files in one folder, a table's two files sharing the
 * name from NameOf and differing in extension. Append and SaveSeed make the folder before they
 * write; Load and LoadSeed read a whole file and give nothing back when its content fails the
 * check. Prune relies on the shared name to remove a seed along with its record.
 */
#include "client/core/dice_record_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "client/core/dice_crypto.h"
#include "client/core/dice_record.h"
#include "engine/log.h"

namespace client {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecordExt = ".jsonl";
constexpr const char* kSeedExt = ".seed";

// Writes all of `text` to `path`, creating it readable by its owner only; appends when asked.
bool WriteFile(const std::string& path, const std::string& text, bool append) {
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    // The mode counts only when this call creates the file; an existing one keeps its own.
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked for, so the loop goes on from `done`; a call
        // broken off by a signal (EINTR) is simply repeated.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // Some file systems report a failed write only on close, so its result counts too.
    return ::close(fd) == 0;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

DiceRecordStore::DiceRecordStore(std::string folder) : folder_(std::move(folder)) {}

std::string DiceRecordStore::NameOf(const std::string& tableId) {
    static const std::regex plain("[A-Za-z0-9_-]{1,64}");
    // The whole id has to match. An empty id, "a/b" or one of 65 characters goes on to the hash
    // and becomes "t" and 32 hex digits.
    if (std::regex_match(tableId, plain)) return tableId;
    const std::vector<uint8_t> bytes(tableId.begin(), tableId.end());
    std::string name = "t";
    name += dice_crypto::Sha256Hex(bytes).substr(0, 32);
    return name;
}

std::string DiceRecordStore::PathOf(const std::string& tableId) const {
    return folder_ + "/" + NameOf(tableId) + kRecordExt;
}

bool DiceRecordStore::EnsureFolder() const {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // create_directories also returns false when the folder is already there, so the error code
    // decides.
    if (ec) return false;
    ::chmod(folder_.c_str(), 0700);
    return true;
}

bool DiceRecordStore::Append(const std::string& tableId, const Json& entry) {
    if (!EnsureFolder()) {
        engine::log::Error("dice record : cannot make the folder {}", folder_);
        return false;
    }
    const std::string path = PathOf(tableId);
    std::error_code ec;
    std::string text;
    // The header goes out in the same text as the first entry; a record that was removed gets a
    // new header with its next entry.
    if (!fs::exists(path, ec)) text = dice_record::HeaderLine() + "\n";
    text += entry.dump() + "\n";
    if (!WriteFile(path, text, true)) {
        engine::log::Error("dice record : cannot write {} ({})", path, std::strerror(errno));
        return false;
    }
    return true;
}

std::optional<std::vector<Json>> DiceRecordStore::Load(const std::string& tableId) const {
    auto text = ReadFile(PathOf(tableId));
    if (!text) return std::nullopt;
    dice_record::ReadResult r = dice_record::Read(*text);
    if (!r.error.empty()) {
        engine::log::Error("dice record : {} does not read ({})", PathOf(tableId), r.error);
        return std::nullopt;
    }
    return r.entries;
}

void DiceRecordStore::SaveSeed(const std::string& tableId, const std::string& seedHex) {
    if (!EnsureFolder() || !WriteFile(folder_ + "/" + NameOf(tableId) + kSeedExt, seedHex, false))
        engine::log::Error("dice record : cannot keep the seed of table {}", tableId);
}

std::string DiceRecordStore::LoadSeed(const std::string& tableId) const {
    auto text = ReadFile(folder_ + "/" + NameOf(tableId) + kSeedExt);
    // A seed file cut short is not 32 hex digits and counts as no seed.
    return text && dice_crypto::IsHex(*text, 16) ? *text : std::string();
}

void DiceRecordStore::ForgetSeed(const std::string& tableId) {
    std::error_code ec;
    fs::remove(folder_ + "/" + NameOf(tableId) + kSeedExt, ec);
}

std::optional<std::string> DiceRecordStore::SaveCopy(const std::string& tableId,
                                                     const std::string& destFolder) const {
    // Copies the text without parsing it, so a record that Load refuses can still be copied out.
    auto text = ReadFile(PathOf(tableId));
    if (!text) return std::nullopt;
    std::error_code ec;
    fs::create_directories(destFolder, ec);
    const std::string path = destFolder + "/ludo-dice-" + NameOf(tableId) + kRecordExt;
    if (ec || !WriteFile(path, *text, false)) return std::nullopt;
    return path;
}

void DiceRecordStore::Prune(size_t keep) {
    std::error_code ec;
    std::vector<fs::directory_entry> records;
    // With the error code given, a missing folder yields no entries instead of throwing.
    for (const auto& e : fs::directory_iterator(folder_, ec))
        if (e.path().extension() == kRecordExt) records.push_back(e);
    if (records.size() <= keep) return;
    // Newest means last written to, not first begun, as each append renews the file's time.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        std::error_code e1, e2;
        return a.last_write_time(e1) > b.last_write_time(e2);
    });
    // With `keep` 50 and 53 records, indexes 50 to 52 go, each with its seed.
    for (size_t i = keep; i < records.size(); ++i) {
        fs::path seed = records[i].path();
        seed.replace_extension(kSeedExt);
        fs::remove(records[i].path(), ec);
        fs::remove(seed, ec);
    }
}

}  // namespace client
