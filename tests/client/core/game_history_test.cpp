// The device's history of finished games: read back by a new run, capped at the newest 50, a
// broken file losing only itself, and a game that could not be written kept and written later.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "client/core/game_history.h"
#include "client/core/game_history_tape.h"

namespace client {
namespace {

namespace fs = std::filesystem;

class History : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ludo-history-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Folder() const { return (dir_ / "game-history").string(); }

    static HistoryEntry Game(int64_t at, const std::string& kind = "online") {
        HistoryEntry e;
        e.endedAtMs = at;
        e.kind = kind;
        e.fee = 500;
        e.ownSeat = 2;
        e.seats = {{2, "Me", 1, "950"}, {0, "Bot Ravi", 2, "0"}};
        e.diceMark = "Dice verified: 41 rolls";
        e.tableId = "tb-" + std::to_string(at);
        return e;
    }

    size_t Files() const {
        size_t n = 0;
        for (const auto& f : fs::directory_iterator(Folder())) n += f.path().extension() == ".json";
        return n;
    }

    fs::path dir_;
};

TEST_F(History, GamesAreReadBackByTheNextRunNewestFirstForTheirOwnerOnly) {
    {
        GameHistory h(Folder());
        ASSERT_TRUE(h.Add(Game(1000)));
        ASSERT_TRUE(h.Add(Game(3000, "diceLess")));
        HistoryEntry here = Game(2000, "local");
        here.localSeats = {0, 2};
        ASSERT_TRUE(h.Add(here));
    }
    GameHistory next(Folder());
    const std::vector<HistoryEntry> games = next.Newest();
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].endedAtMs, 3000);
    EXPECT_EQ(games[0].kind, "diceLess");
    EXPECT_EQ(games[1].kind, "local");
    EXPECT_EQ(games[1].localSeats, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(games[2].endedAtMs, 1000);
    // Every value comes back as it went in.
    EXPECT_EQ(ToJson(games[2]), ToJson(Game(1000)));
    EXPECT_EQ(games[2].OwnPlace(), 1);
    for (const auto& f : fs::directory_iterator(Folder())) {
        struct stat st {};
        ::stat(f.path().c_str(), &st);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.path();
    }
}

// The table's messages go with the game for its replay; an entry kept before they were, or with a
// list that does not read, still reads, without a replay.
TEST_F(History, TheTableMessagesAreKeptInOrderAndEntriesWithoutThemStillRead) {
    HistoryEntry played = Game(1000);
    played.messages = {{5, Json{{"en", "GTI"}, {"data", {{"si", 2}}}}},
                       {905, Json{{"en", "UTS"}, {"data", {{"si", 0}, {"tt", 30}}}}},
                       {1400, Json{{"en", "WD"}, {"data", {{"tbid", "tb-1000"}}}}}};
    GameHistory h(Folder());
    ASSERT_TRUE(h.Add(played));
    const fs::path old = fs::path(Folder()) / "game-000000000000500-0000.json";
    Json oldJson = ToJson(Game(500));
    ASSERT_FALSE(oldJson.contains("messages"));
    std::ofstream(old) << oldJson.dump();
    Json broken = ToJson(played);
    broken["endedAt"] = 700;
    broken["messages"][1] = Json{{"at", 905}};  // no message
    std::ofstream(fs::path(Folder()) / "game-000000000000700-0000.json") << broken.dump();

    const std::vector<HistoryEntry> games = GameHistory(Folder()).Newest();
    ASSERT_EQ(games.size(), 3u);
    ASSERT_EQ(games[0].messages.size(), 3u);
    EXPECT_TRUE(games[0].Replayable());
    EXPECT_EQ(games[0].messages[1].atMs, 905);
    EXPECT_EQ(games[0].messages[1].envelope, played.messages[1].envelope);
    EXPECT_EQ(games[0].messages[2].envelope["en"], "WD");
    EXPECT_EQ(games[1].endedAtMs, 700);
    EXPECT_FALSE(games[1].Replayable());
    EXPECT_EQ(games[1].diceMark, "Dice verified: 41 rolls");
    EXPECT_EQ(games[2].endedAtMs, 500);
    EXPECT_FALSE(games[2].Replayable());
}

TEST_F(History, TheFiftyNewestAreKeptAndTheOldestDropped) {
    GameHistory h(Folder());
    for (int i = 1; i <= 53; ++i) ASSERT_TRUE(h.Add(Game(i * 1000)));
    EXPECT_EQ(Files(), 50u);
    const std::vector<HistoryEntry> games = GameHistory(Folder()).Newest();
    ASSERT_EQ(games.size(), 50u);
    EXPECT_EQ(games.front().endedAtMs, 53000);
    EXPECT_EQ(games.back().endedAtMs, 4000);  // 1, 2 and 3 went
}

TEST_F(History, ABrokenFileLosesOnlyItself) {
    GameHistory h(Folder());
    ASSERT_TRUE(h.Add(Game(1000)));
    ASSERT_TRUE(h.Add(Game(2000)));
    ASSERT_TRUE(h.Add(Game(3000)));
    // The middle one cut short (a disk fault: a stop of the app cannot leave one, files are
    // renamed whole), and another of the wrong shape.
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(Folder())) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    fs::resize_file(files[1], 20);
    std::ofstream(fs::path(Folder()) / "game-000000000004000-9999.json")
        << R"({"history":"ludo-game","kind":7})";
    const std::vector<HistoryEntry> games = GameHistory(Folder()).Newest();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].endedAtMs, 3000);
    EXPECT_EQ(games[1].endedAtMs, 1000);
    // And the next game is kept beside them.
    ASSERT_TRUE(h.Add(Game(5000)));
    EXPECT_EQ(GameHistory(Folder()).Newest().size(), 3u);
}

TEST_F(History, AGameThatCannotBeWrittenWaitsAndIsWrittenLater) {
    // The folder's place is taken by a file: nothing can be written there.
    std::ofstream(Folder()) << "not a folder";
    GameHistory h(Folder());
    EXPECT_FALSE(h.Add(Game(1000)));
    EXPECT_FALSE(h.Add(Game(2000)));
    EXPECT_EQ(h.waiting(), 2u);
    // Still listed while it waits.
    ASSERT_EQ(h.Newest().size(), 2u);
    EXPECT_EQ(h.Newest()[0].endedAtMs, 2000);
    // Not before the pause is over, then both at once.
    fs::remove(Folder());
    EXPECT_EQ(h.Retry(0), 2u);
    EXPECT_EQ(h.Retry(INT64_MAX), 0u);
    EXPECT_EQ(Files(), 2u);
    EXPECT_EQ(GameHistory(Folder()).Newest().size(), 2u);
}

Json Message(const std::string& en, int n) {
    return Json{{"en", en}, {"data", {{"n", n}}}};
}

std::vector<std::string> Events(const std::vector<RecordedMessage>& tape) {
    std::vector<std::string> out;
    for (const RecordedMessage& m : tape) out.push_back(m.envelope["en"]);
    return out;
}

// The tape starts at a table's first message and keeps only what the table screen shows.
TEST(TableTape, KeepsATablesMessagesFromItsFirst) {
    TableTape tape;
    tape.Keep("UTS", Message("UTS", 0), 1);  // no table's start seen yet
    tape.Keep("GTI", Message("GTI", 1), 2);
    tape.Keep("SP", Message("SP", 2), 3);  // the account's, not the table's
    tape.Keep("UTS", Message("UTS", 3), 4);
    tape.Keep("RJT_GTI", Message("RJT_GTI", 4), 5);  // a rejoin goes on with the same table
    tape.Keep("WD", Message("WD", 5), 6);
    EXPECT_EQ(Events(tape.Take()), (std::vector<std::string>{"GTI", "UTS", "RJT_GTI", "WD"}));
    EXPECT_TRUE(tape.empty());
    // After a restart the rejoin is the first a table shows; a new table starts a new tape.
    tape.Keep("RJT_GTI", Message("RJT_GTI", 6), 7);
    tape.Keep("GTI", Message("GTI", 7), 8);
    EXPECT_EQ(Events(tape.Take()), (std::vector<std::string>{"GTI"}));
}

// A table with more messages than the tape holds: the start and the end stay, the end from a turn
// start on, and the result is always there.
TEST(TableTape, AnOverlongGameKeepsItsStartAndItsEndUpToTheResult) {
    TableTape tape;
    int n = 0;
    tape.Keep("GTI", Message("GTI", n), n);
    ++n;
    const size_t cap = TableTape::kHead + TableTape::kTail;
    while (static_cast<size_t>(n) < 2 * cap) {
        // A turn of three messages, with chat between turns.
        for (const char* en : {"UTS", "RC", "MUK", "CHAT"}) {
            tape.Keep(en, Message(en, n), n);
            ++n;
        }
        EXPECT_LE(tape.size(), cap);
    }
    tape.Keep("WD", Message("WD", n), n);
    EXPECT_GT(tape.dropped(), 0u);
    const std::vector<RecordedMessage> kept = tape.Take();
    ASSERT_LE(kept.size(), cap);
    ASSERT_GT(kept.size(), TableTape::kHead);
    EXPECT_EQ(kept.front().envelope["en"], "GTI");
    EXPECT_EQ(kept.back().envelope["en"], "WD");
    EXPECT_EQ(kept.back().envelope["data"]["n"], n);
    EXPECT_EQ(kept[TableTape::kHead].envelope["en"], "UTS") << "the end starts at a turn start";
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_LT(kept[i - 1].atMs, kept[i].atMs);
    // Within the start and the end nothing is missing.
    EXPECT_EQ(kept[TableTape::kHead - 1].envelope["data"]["n"], TableTape::kHead - 1);
    EXPECT_EQ(kept.back().atMs - kept[TableTape::kHead].atMs,
              static_cast<int64_t>(kept.size() - TableTape::kHead - 1));
}

}  // namespace
}  // namespace client
