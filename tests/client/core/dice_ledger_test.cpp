// The game record kept on the device: one file per table written a line at a time, readable by
// its owner only, brought back after a restart with this client's seed and what it had sent; a
// table id never shapes a path.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "client/core/dice_ledger.h"
#include "client/core/dice_record.h"

namespace client {
namespace {

namespace fs = std::filesystem;

class DiceRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep runs side by side out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("ludo-dice-records-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed run with the same id may have left. The store therefore starts
        // without its directory and has to create it on the first append.
        fs::remove_all(dir_);
        store_ = std::make_shared<DiceRecordStore>((dir_ / "records").string());
    }
    void TearDown() override { fs::remove_all(dir_); }

    static unsigned Mode(const fs::path& p) {
        // Zeroed first, so a missing file gives mode 0 and fails the comparison instead of reading
        // leftover memory.
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    }

    fs::path dir_;
    std::shared_ptr<DiceRecordStore> store_;
};

TEST_F(DiceRecords, AreWrittenALineAtATimeForTheirOwnerOnlyAndReadBack) {
    ASSERT_TRUE(store_->Append("t1", dice_record::In("GTI", Json{{"_id", "t1"}})));
    ASSERT_TRUE(store_->Append("t1", dice_record::Mark("drop")));
    const fs::path file = store_->PathOf("t1");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(dir_ / "records"), 0700u);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, R"({"record":"ludo-dice","version":1})");
    auto back = store_->Load("t1");
    ASSERT_TRUE(back);
    // The file has three lines by now, but the header is not counted as an entry.
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[1]["t"], "drop");
    // A stop in the middle of a line loses that line only.
    std::ofstream(file, std::ios::app) << R"({"t":"in","en":"R)";
    ASSERT_TRUE(store_->Load("t1"));
    EXPECT_EQ(store_->Load("t1")->size(), 2u);
    // A table without a file gives no result at all, which differs from a record with no entries.
    EXPECT_FALSE(store_->Load("never"));
}

// The ids cover climbing out of the directory, a slash, an empty id, one of 65 characters and one
// with a dot.
TEST_F(DiceRecords, ATableIdThatIsNoPlainNameIsStoredUnderItsHash) {
    for (const std::string& id :
         std::vector<std::string>{"../../escape", "a/b", "", std::string(65, 'x'), "dot.dot"}) {
        const std::string name = DiceRecordStore::NameOf(id);
        EXPECT_EQ(name.size(), 33u) << id;
        // The stored name is 33 characters of hex digits or t, so neither a dot nor a slash can
        // reach the path.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdeft"), std::string::npos) << id;
        ASSERT_TRUE(store_->Append(id, dice_record::Mark("drop"))) << id;
        EXPECT_EQ(fs::path(store_->PathOf(id)).parent_path(), dir_ / "records") << id;
    }
    // A plain id is kept as it is, so its file can be found by the table's name.
    EXPECT_EQ(DiceRecordStore::NameOf("5eed0fd1ce7ab1e5"), "5eed0fd1ce7ab1e5");
    EXPECT_FALSE(fs::exists(dir_ / "escape.jsonl"));
}

TEST_F(DiceRecords, TheLedgerComesBackAfterARestartWithItsSeedAndWhatItSent) {
    {
        DiceLedger ledger;
        ledger.SetStore(store_);
        // A fixed seed instead of a random one, so the restarted ledger can be compared with it.
        ledger.drawSeed = [] { return std::string(32, 'a'); };
        ledger.Begin("t7", false);
        ledger.Append(dice_record::In("GTI", Json{{"_id", "t7"}, {"si", 2}, {"diceCommit", "c"}}));
        // The seed is on disk before its hash goes out. If it were not, a stop in between would
        // leave a hash whose seed nobody could reveal.
        ledger.EnsureSeed();
        EXPECT_EQ(Mode(dir_ / "records" / "t7.seed"), 0600u) << "the seed waits for its reveal";
        ledger.Append(dice_record::Out("DSH", Json{{"tbid", "t7"}, {"hash", ledger.OwnHash()}}));
        ledger.hashSent = true;
    }  // the app stops before it revealed its seed
    DiceLedger back;
    back.SetStore(store_);
    // With true the ledger reads the stored record and adds a restart entry. The seat comes from
    // the GTI entry's si.
    back.Begin("t7", true);
    EXPECT_EQ(back.ownSeat, 2);
    EXPECT_EQ(back.ownSeed, std::string(32, 'a'));
    EXPECT_TRUE(back.commitSeen);
    // The flag set above belonged to another object, so this one must have been worked out from
    // the stored DSH entry.
    EXPECT_TRUE(back.hashSent);
    EXPECT_FALSE(back.seedSent);
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries.back()["t"], "restart");
    back.Append(dice_record::Out("DSR", Json{{"tbid", "t7"}, {"seed", back.ownSeed}}));
    // Called after the reveal was appended: the seed's own file goes away only once the record
    // contains the seed, so a stop between the two steps loses nothing.
    back.SeedRevealed();
    EXPECT_FALSE(fs::exists(dir_ / "records" / "t7.seed")) << "the record holds it from now on";
    // GTI, DSH, restart and DSR: the restart entry is written to the file too, not just held in
    // memory.
    EXPECT_EQ(store_->Load("t7")->size(), 4u);

    DiceLedger fresh;  // a rejoin of a table this device never saw
    fresh.SetStore(store_);
    fresh.Begin("t8", true);
    ASSERT_EQ(fresh.entries.size(), 1u);
    EXPECT_EQ(fresh.entries[0]["t"], "restart");
}

TEST_F(DiceRecords, OnlyTheNewestRecordsAreKeptAndOneCanBeSavedAsACopy) {
    for (int i = 0; i < 5; ++i) {
        const std::string table = std::string(1, 't') += std::to_string(i);
        store_->Append(table, dice_record::Mark("drop"));
        // Files written within moments of each other could not be ordered reliably, so their times
        // are set by hand: t0 is 10 hours old, t4 is 6.
        fs::last_write_time(store_->PathOf(table),
                            fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    // Five records cut to three drops the oldest two, t0 and t1.
    store_->Prune(3);
    EXPECT_FALSE(fs::exists(store_->PathOf("t0")));
    EXPECT_FALSE(fs::exists(store_->PathOf("t1")));
    EXPECT_TRUE(fs::exists(store_->PathOf("t4")));
    auto copy = store_->SaveCopy("t4", (dir_ / "saved").string());
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, (dir_ / "saved" / "ludo-dice-t4.jsonl").string());
    std::ifstream in(*copy);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The copy reads back like the original: one mark, with the header not counted.
    EXPECT_EQ(dice_record::Read(text).entries.size(), 1u);
    // t0 was pruned above, so there is nothing to copy.
    EXPECT_FALSE(store_->SaveCopy("t0", (dir_ / "saved").string()));
}

}  // namespace
}  // namespace client
