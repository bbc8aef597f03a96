/*
 * Stores finished games as one JSON file each and reads them back newest first. Add queues a game
 * and calls Retry, which writes the queue from its oldest game on, prunes the folder once the
 * queue is empty, and otherwise sets a pause before the next try. ToJson and HistoryEntryFrom are
 * the two halves of the file format and have to change together. Newest merges the queue with the
 * files, so a game is listed even before it is on disk.
 */
#include "client/core/game_history.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "engine/log.h"

namespace client {

namespace fs = std::filesystem;

namespace {

constexpr int64_t kFirstPauseMs = 1000;
constexpr int64_t kLongestPauseMs = 60000;

// Add hands this clock to Retry, so other callers of Retry have to pass wall-clock milliseconds as
// well, or the pause is measured wrongly.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

bool IsEntryFile(const fs::path& p) {
    const std::string name = p.filename().string();
    // The extension test passes over a ".tmp" file left behind when a write was cut off.
    return p.extension() == ".json" && name.rfind("game-", 0) == 0;
}

// Entry files, newest first (their names sort by the time the game ended).
std::vector<fs::path> EntryFiles(const std::string& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // increment(ec) is used because ++ would throw on an error; a missing folder gives an empty
    // list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsEntryFile(it->path())) files.push_back(it->path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() > b.filename().string();
    });
    return files;
}

}  // namespace

int32_t HistoryEntry::OwnPlace() const {
    for (const HistorySeat& s : seats)
        if (s.si == ownSeat) return s.place;
    return 0;
}

Json ToJson(const HistoryEntry& e) {
    Json seats = Json::array();
    for (const HistorySeat& s : e.seats)
        seats.push_back(
            Json{{"si", s.si}, {"name", s.name}, {"place", s.place}, {"prize", s.prize}});
    Json j{{"history", "ludo-game"}, {"version", 1},           {"endedAt", e.endedAtMs},
           {"kind", e.kind},         {"fee", e.fee},           {"seats", seats},
           {"ownSeat", e.ownSeat},   {"diceMark", e.diceMark}, {"tableId", e.tableId}};
    // Both optional lists are written only when they hold something, and the reader takes a
    // missing key as an empty list.
    if (!e.messages.empty()) {
        Json messages = Json::array();
        for (const RecordedMessage& m : e.messages)
            messages.push_back(Json{{"at", m.atMs}, {"msg", m.envelope}});
        j["messages"] = std::move(messages);
    }
    if (!e.localSeats.empty()) j["localSeats"] = e.localSeats;
    return j;
}

namespace {

// The recorded messages of an entry; a list that does not read is dropped whole (the entry stays,
// without its replay): a replay with a gap would show a board the game never had.
std::vector<RecordedMessage> MessagesFrom(const Json& j) {
    std::vector<RecordedMessage> out;
    const auto it = j.find("messages");
    if (it == j.end() || !it->is_array()) return out;
    for (const Json& m : *it) {
        // The order matters: [] on a const object needs the key to exist, so each contains comes
        // before the access.
        if (!m.is_object() || !m.contains("at") || !m["at"].is_number_integer() ||
            !m.contains("msg") || !m["msg"].is_object() || !m["msg"].contains("en") ||
            !m["msg"]["en"].is_string())
            return {};
        out.push_back(RecordedMessage{m["at"].get<int64_t>(), m["msg"]});
    }
    return out;
}

}  // namespace

std::optional<HistoryEntry> HistoryEntryFrom(const Json& j) {
    try {
        // The object test comes first because value() throws on other types. It also turns away
        // the discarded value that Newest passes on for a file that is not JSON.
        if (!j.is_object() || j.value("history", "") != "ludo-game") return std::nullopt;
        HistoryEntry e;
        // at() and get() throw on a missing key or a wrong type, and the catch below turns that
        // into nullopt, so a broken file costs one entry and not the list.
        e.endedAtMs = j.at("endedAt").get<int64_t>();
        e.kind = j.at("kind").get<std::string>();
        e.fee = j.at("fee").get<int64_t>();
        for (const Json& s : j.at("seats"))
            e.seats.push_back(
                HistorySeat{s.at("si").get<int32_t>(), s.at("name").get<std::string>(),
                            s.at("place").get<int32_t>(), s.at("prize").get<std::string>()});
        e.ownSeat = j.at("ownSeat").get<int32_t>();
        e.diceMark = j.at("diceMark").get<std::string>();
        e.tableId = j.at("tableId").get<std::string>();
        e.messages = MessagesFrom(j);
        // A localSeats of the wrong type fails the whole entry, unlike a bad message list.
        if (j.contains("localSeats")) e.localSeats = j.at("localSeats").get<std::vector<int32_t>>();
        return e;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

GameHistory::GameHistory(std::string folder) : folder_(std::move(folder)) {}

bool GameHistory::Write(const HistoryEntry& entry) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    ::chmod(folder_.c_str(), 0700);
    // The time first, so that names sort as games ended; the sequence keeps two games of one
    // millisecond apart.
    const std::string name = fmt::format("game-{:015}-{:04}", entry.endedAtMs, sequence_++ % 10000);
    const fs::path tmp = fs::path(folder_) / (name + ".tmp");
    const fs::path final = fs::path(folder_) / (name + ".json");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        ::chmod(tmp.c_str(), 0600);
        out << ToJson(entry).dump() << '\n';
        // Pushes the buffered text out now, so that a full disk shows in the stream's state before
        // the rename.
        out.flush();
        if (!out) {
            out.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    // The stream was closed at the end of the block above. Both paths are in one folder, so the
    // rename stays within a file system and a reader finds the whole entry or none.
    fs::rename(tmp, final, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

bool GameHistory::Add(const HistoryEntry& entry) {
    waiting_.push_back(entry);
    nextTryMs_ = 0;  // a new game tries the waiting ones again at once
    // Games are written in order, so a zero count means this one is on disk too; an older game
    // that fails holds back those behind it.
    return Retry(NowMs()) == 0;
}

size_t GameHistory::Retry(int64_t nowMs) {
    if (waiting_.empty() || nowMs < nextTryMs_) return waiting_.size();
    while (!waiting_.empty() && Write(waiting_.front())) waiting_.pop_front();
    if (waiting_.empty()) {
        pauseMs_ = 0;
        Prune();
        return 0;
    }
    // Repeated failures wait 1000, 2000, 4000 and so on to 32000 ms, then 60000, as 64000 is
    // capped. Add clears nextTryMs_ but not pauseMs_, so a failure right after a new game still
    // doubles the pause.
    pauseMs_ = std::min(kLongestPauseMs, pauseMs_ == 0 ? kFirstPauseMs : pauseMs_ * 2);
    nextTryMs_ = nowMs + pauseMs_;
    engine::log::Info("history: {} games wait to be written to {}", waiting_.size(), folder_);
    return waiting_.size();
}

void GameHistory::Prune() const {
    std::vector<fs::path> files = EntryFiles(folder_);
    std::error_code ec;
    for (size_t i = kKeep; i < files.size(); ++i) fs::remove(files[i], ec);
}

std::vector<HistoryEntry> GameHistory::Newest() const {
    // The queue runs oldest first, hence the reverse iterators.
    std::vector<HistoryEntry> games(waiting_.rbegin(), waiting_.rend());
    for (const fs::path& p : EntryFiles(folder_)) {
        // Files come newest first, so reading can stop here: with 3 games waiting, at most 47
        // files are added. Files that do not read do not count towards the limit.
        if (games.size() >= kKeep) break;
        std::ifstream in(p, std::ios::binary);
        Json j = Json::parse(in, nullptr, false);
        if (std::optional<HistoryEntry> e = HistoryEntryFrom(j)) {
            games.push_back(std::move(*e));
        } else {
            engine::log::Info("history: {} does not read; left out", p.filename().string());
        }
    }
    // A waiting game may be older than a stored one, so the merged list is sorted again; on equal
    // times the waiting game stays ahead.
    std::stable_sort(games.begin(), games.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        return a.endedAtMs > b.endedAtMs;
    });
    // Only needed when more than kKeep games are waiting, since the loop above adds none past the
    // limit.
    if (games.size() > kKeep) games.resize(kKeep);
    return games;
}

}  // namespace client
