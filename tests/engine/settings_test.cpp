#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/settings.h"

namespace engine {
namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("ludo-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

TEST_F(SettingsTest, WritesSurviveAReopenWithoutAnOrderlyClose) {
    {
        Settings s(path_);
        s.SetString("ULT", "guest");
        s.SetInt("KILL", 3);
    }
    Settings again(path_);
    EXPECT_EQ(again.GetString("ULT"), "guest");
    EXPECT_EQ(again.GetInt("KILL"), 3);
}

TEST_F(SettingsTest, ACorruptFileIsReportedAndReplacedByAnEmptyStore) {
    std::filesystem::create_directories(dir_);
    {
        std::ofstream f(path_, std::ios::binary);
        f << "this is not a database at all, just some bytes that look nothing like SQLite";
    }
    uint64_t since = log::NextSeq();
    Settings s(path_);
    EXPECT_TRUE(s.ok());
    EXPECT_TRUE(log::Contains(log::Level::Error, "corrupt", since));
    EXPECT_FALSE(s.HasKey("UID"));
    s.SetString("UID", "fresh");
    EXPECT_EQ(s.GetString("UID"), "fresh");
}

}  // namespace
}  // namespace engine
