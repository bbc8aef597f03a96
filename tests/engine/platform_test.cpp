#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"

namespace engine::platform {
namespace {

// An address needs an http or https scheme in either case, something after the slashes, and no
// blank or line break anywhere.
TEST(Platform, OpensOnlyHttpAndHttpsAddresses) {
    std::vector<std::string> opened;
    SetUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {
        {"https://play.google.com/store/apps/details?id=com.x", true},
        {"http://127.0.0.1:3000/privacy", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=com.x", false},
        {"ftp://host/file", false},
        {"", false},
        {"https://host/a b", false},
        {" https://host", false},
        {"https://host/\n--flag", false},
    };
    for (const auto& c : cases) {
        // Taken before each call, so a refusal logged for an earlier address cannot satisfy this
        // one.
        uint64_t since = log::NextSeq();
        EXPECT_EQ(OpenURL(c.url), c.opens) << c.url;
        if (!c.opens) {
            EXPECT_TRUE(log::Contains(log::Level::Error, "refused", since)) << c.url;
        }
    }
    // Also shows that refused addresses never reached the opener.
    EXPECT_EQ(opened.size(), 3u);
    SetUrlOpener(nullptr);
}

TEST(Platform, DeviceIdIsMadeOnceAndKept) {
    auto path = std::filesystem::temp_directory_path() /
                ("ludo_device_" + std::to_string(getpid()) + ".db");
    std::filesystem::remove(path);
    std::string first;
    {
        Settings s(path.string());
        Settings::SetCurrent(&s);
        first = DeviceUniqueIdentifier();
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(DeviceUniqueIdentifier(), first);
    }
    {
        // A new Settings on the same file: the id can match only if it was stored.
        Settings s(path.string());
        Settings::SetCurrent(&s);
        EXPECT_EQ(DeviceUniqueIdentifier(), first);
        s.DeleteAll();
        // Clearing the settings gives a new id, so no copy outlives them in the process.
        EXPECT_NE(DeviceUniqueIdentifier(), first);
    }
    Settings::SetCurrent(nullptr);
    std::filesystem::remove(path);
    EXPECT_FALSE(DeviceModel().empty());
    EXPECT_FALSE(OperatingSystem().empty());
}

TEST(Platform, ClipboardWithoutVideoKeepsTheText) {
    SetClipboardText("123456");
    EXPECT_EQ(GetClipboardText(), "123456");
    SetClipboardText("₹ 1,000");
    EXPECT_EQ(GetClipboardText(), "₹ 1,000");
}

}  // namespace
}  // namespace engine::platform
