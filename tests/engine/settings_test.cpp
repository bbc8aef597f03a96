/*
 * Checks a key and value store that answers from memory and brings its changes to an SQLite file
 * without making the caller wait. The fixture gives a test its own path, and most tests write with
 * one Settings, let it go out of scope and open a second one to see what reached the file. Locks
 * come from a second SQLite connection, damage from writing bytes straight into the file. Log
 * checks pass a sequence number taken beforehand, so that older messages don't count.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/log.h"
#include "engine/settings.h"

namespace engine {
namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep runs at the same time out of each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("ludo-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run may have left. The directory is not created here, so a
        // Settings has to cope with a missing one.
        std::filesystem::remove_all(dir_);
        path_ = (dir_ / "prefs.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
    std::string path_;
};

TEST_F(SettingsTest, RoundTripOfIntsAndTexts) {
    Settings s(path_);
    EXPECT_FALSE(s.HasKey("UID"));
    EXPECT_EQ(s.GetString("UID", "none"), "none");
    // Quote, SQL text and a multi-byte character must come back unchanged, which holds only if the
    // value is never read as part of a statement.
    s.SetString("UID", "5f1a\u20b9 '); DROP TABLE prefs; --");
    s.SetInt("SOUND", 2);
    s.SetInt("SOUND", 1);
    EXPECT_EQ(s.GetString("UID"), "5f1a\u20b9 '); DROP TABLE prefs; --");
    EXPECT_EQ(s.GetInt("SOUND"), 1);
    EXPECT_EQ(s.GetInt("UID", -7), -7);  // a text is not an int
    s.DeleteKey("UID");
    EXPECT_FALSE(s.HasKey("UID"));
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("SOUND"));
}

// The file holds the account's token: readable by its owner only, its journal files too, also
// when an older build left it readable by others.
TEST_F(SettingsTest, TheFileAndItsJournalAreTheOwnersOnly) {
    namespace fs = std::filesystem;
    const auto othersOrGroup = fs::perms::group_all | fs::perms::others_all;
    // Under this mask a file created with the usual mode 0666 becomes 0644, readable by all, so
    // the tight permissions have to come from Settings.
    const ::mode_t before = ::umask(0022);
    {
        Settings s(path_);
        s.SetString("UAT", "token");
        // Looked at while the store is open, since SQLite normally removes the -wal and -shm files
        // when the last connection closes.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const fs::path file = path_ + suffix;
            ASSERT_TRUE(fs::exists(file)) << file;
            EXPECT_EQ(fs::status(file).permissions() & othersOrGroup, fs::perms::none) << file;
        }
    }
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    {
        Settings s(path_);
        EXPECT_EQ(s.GetString("UAT"), "token");
        EXPECT_EQ(fs::status(path_).permissions() & othersOrGroup, fs::perms::none);
    }
    ::umask(before);
}

TEST_F(SettingsTest, WritesSurviveAReopenWithoutAnOrderlyClose) {
    {
        // No Flush is called: leaving the scope has to be enough for both values to be found
        // again.
        Settings s(path_);
        s.SetString("ULT", "guest");
        s.SetInt("KILL", 3);
    }
    Settings again(path_);
    EXPECT_EQ(again.GetString("ULT"), "guest");
    EXPECT_EQ(again.GetInt("KILL"), 3);
}

// Another connection holds the file exclusively (as another process of the game would) for
// `seconds`, then lets it go.
class Holder {
  public:
    // The lock is taken before the constructor returns, so the code after it meets a locked file.
    // The thread starts last and from then on is the one user of db_.
    Holder(const std::string& path, double seconds) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                     nullptr);
        // Under an exclusive lock a write makes the lock hold against readers too.
        sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS other (x)", nullptr, nullptr, nullptr);
        thread_ = std::thread([this, seconds] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            // In exclusive locking mode COMMIT alone keeps the file lock; closing the connection
            // gives it up.
            sqlite3_close(db_);
        });
    }
    // Blocks until the hold is over, so a scope with a Holder lasts at least `seconds`.
    ~Holder() { thread_.join(); }

  private:
    sqlite3* db_ = nullptr;
    std::thread thread_;
};

// Seconds a call takes.
template <typename F>
double Timed(F&& f) {
    // A steady clock, as a change of the system time would distort the short limits tested here.
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST_F(SettingsTest, ALockedFileAtStartIsReadLaterWithoutHoldingUpTheCaller) {
    {
        Settings s(path_);
        s.SetString("UID", "u-1");
        s.SetString("ULT", "old");
        s.SetInt("SOUND", 1);
    }
    {
        Holder other(path_, 2.5);  // longer than one wait of SQLite's own
        uint64_t since = log::NextSeq();
        // A pointer lets the construction be timed inside the lambda while the object lives on
        // after it.
        std::unique_ptr<Settings> s;
        EXPECT_LT(Timed([&] { s = std::make_unique<Settings>(path_); }), 0.5);
        EXPECT_FALSE(s->Loaded());
        EXPECT_TRUE(log::Contains("locked by another process", since));
        // Nothing of the file is known yet; what is written meanwhile is, at once.
        EXPECT_EQ(s->GetString("UID", "?"), "?");
        EXPECT_LT(Timed([&] { s->SetString("ULT", "guest"); }), 0.05);
        EXPECT_EQ(s->GetString("ULT"), "guest");
        s->DeleteKey("SOUND");
        // Waits out the rest of the 2.5 s lock. After it the file has been read and the changes
        // made meanwhile are written.
        ASSERT_TRUE(s->Flush(10));
        // The file's values arrive under the changes made meanwhile, in their order.
        EXPECT_EQ(s->GetString("UID"), "u-1");
        EXPECT_EQ(s->GetString("ULT"), "guest");
        EXPECT_FALSE(s->HasKey("SOUND"));
        // A locked file must not be taken for a damaged one, or good data would be set aside.
        EXPECT_FALSE(log::Contains(log::Level::Error, "corrupt", since));
        EXPECT_FALSE(std::filesystem::exists(path_ + ".corrupt"));
    }
    // A fresh store reads the file itself, which shows that the merged state was saved and not
    // just held in memory.
    Settings later(path_);
    EXPECT_TRUE(later.Loaded());
    EXPECT_EQ(later.GetString("UID"), "u-1");
    EXPECT_EQ(later.GetString("ULT"), "guest");
    EXPECT_FALSE(later.HasKey("SOUND"));
}

TEST_F(SettingsTest, WritesDuringALockWaitAndLandInOrder) {
    Settings s(path_);
    s.SetString("KEEP", "yes");
    // Puts KEEP into the file before the lock, so that the later DeleteAll has a stored row to
    // remove.
    ASSERT_TRUE(s.Flush(5));
    {
        Holder other(path_, 6);  // longer than the five tries of a second each once allowed
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        double longest = 0;
        for (int i = 0; i < 50; ++i) {
            // Keeps the slowest single call; an average over 50 rounds could hide one that waited
            // for the lock.
            longest = std::max(longest, Timed([&] { s.SetInt("COUNT", i); }));
            longest = std::max(longest, Timed([&] { (void)s.GetInt("COUNT"); }));
        }
        longest = std::max(longest, Timed([&] { s.DeleteAll(); }));
        longest = std::max(longest, Timed([&] { s.SetString("AFTER", "all"); }));
        EXPECT_LT(longest, 0.05);
        // The DeleteAll already shows in memory although the file still holds KEEP.
        EXPECT_EQ(s.GetString("KEEP", "gone"), "gone");
        EXPECT_GT(s.PendingWrites(), 0u);
        EXPECT_TRUE(s.Flush(15));
    }
    Settings again(path_);
    EXPECT_FALSE(again.HasKey("KEEP"));  // the DeleteAll came after it
    EXPECT_FALSE(again.HasKey("COUNT"));
    // Order matters here: a DeleteAll applied after this write would have removed AFTER as well.
    EXPECT_EQ(again.GetString("AFTER"), "all");
}

TEST_F(SettingsTest, AFileThatIsNoDatabaseIsSetAsideForAnEmptyStore) {
    // The stream does not create directories, and no Settings has run yet to do so.
    std::filesystem::create_directories(dir_);
    {
        std::ofstream f(path_, std::ios::binary);
        f << "this is not a database at all, just some bytes that look nothing like SQLite";
    }
    uint64_t since = log::NextSeq();
    // The list names keys to carry over from a damaged file. Nothing can be read from this one, so
    // UID stays absent.
    Settings s(path_, {"UID"});
    // The store remains usable after the swap, as the write below confirms.
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE(log::Contains(log::Level::Error, "corrupt", since));
    EXPECT_TRUE(std::filesystem::exists(path_ + ".corrupt"));
    EXPECT_FALSE(s.HasKey("UID"));
    s.SetString("UID", "fresh");
    EXPECT_EQ(s.GetString("UID"), "fresh");
}

TEST_F(SettingsTest, ACorruptFileGivesUpTheKeptKeysThatCanStillBeRead) {
    {
        Settings s(path_);
        s.SetString("UID", "u-7");
        s.SetString("UAT", "token-7");
        s.SetInt("SOUND", 1);
    }
    {
        // A second table fills later pages of the file; those pages are then damaged.
        sqlite3* db = nullptr;
        sqlite3_open(path_.c_str(), &db);
        // 2000 rows of 200 bytes add some 400 KB behind the settings. Leaving WAL mode puts all
        // content into the main file, where the damage is done.
        sqlite3_exec(db,
                     "PRAGMA journal_mode=DELETE; CREATE TABLE junk (x); WITH RECURSIVE n(i) AS "
                     "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO junk "
                     "SELECT randomblob(200) FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const auto size = std::filesystem::file_size(path_);
    {
        std::fstream f(path_, std::ios::in | std::ios::out | std::ios::binary);
        // Overwrites the stretch from one half to three quarters of the file. The settings were
        // written first and lie in the early pages, which stay readable.
        f.seekp(static_cast<std::streamoff>(size / 2));
        const std::string garbage(size / 4, '\x5a');
        f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    uint64_t since = log::NextSeq();
    Settings s(path_, {"UID", "UAT", "ULT"});
    EXPECT_TRUE(log::Contains(log::Level::Error, "corrupt", since));
    EXPECT_TRUE(std::filesystem::exists(path_ + ".corrupt"));
    EXPECT_EQ(s.GetString("UID"), "u-7");
    EXPECT_EQ(s.GetString("UAT"), "token-7");
    EXPECT_FALSE(s.HasKey("ULT"));    // never stored
    EXPECT_FALSE(s.HasKey("SOUND"));  // not a kept key
    // Opened while the first store still exists: the rescued values must already be in the new
    // file.
    Settings reopened(path_);
    EXPECT_EQ(reopened.GetString("UAT"), "token-7");
}

}  // namespace
}  // namespace engine
