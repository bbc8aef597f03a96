// The log: the terminal shows the traffic lines' colour tags as colour or not at all, while the
// kept lines (read by tests and the automation port) hold the text as it was written.

#include <gtest/gtest.h>

#include "engine/log.h"

namespace {

TEST(Log, TheTerminalRendersOrDropsColourTags) {
    const struct {
        const char* text;
        const char* plain;
        const char* coloured;
    } cases[] = {
        {"<color=blue>Send : </color>{\"en\":\"SP\"}<color=blue> event Name: </color>",
         "Send : {\"en\":\"SP\"} event Name: ",
         "\033[34mSend : \033[0m{\"en\":\"SP\"}\033[34m event Name: \033[0m"},
        {"<color=blue>RECEIVE :: </color>{\"en\":\"HB\"}", "RECEIVE :: {\"en\":\"HB\"}",
         "\033[34mRECEIVE :: \033[0m{\"en\":\"HB\"}"},
        {"<color=chartreuse>odd</color>", "odd", "odd\033[0m"},
        {"no tags, a < and a <color without its end", "no tags, a < and a <color without its end",
         "no tags, a < and a <color without its end"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::log::RenderColourTags(c.text, false), c.plain) << c.text;
        EXPECT_EQ(engine::log::RenderColourTags(c.text, true), c.coloured) << c.text;
    }

    engine::log::SetConsole(false);
    uint64_t seq = engine::log::NextSeq();
    engine::log::Info("<color=blue>Send : </color>{}", "x");
    EXPECT_TRUE(engine::log::Contains("<color=blue>Send : </color>x", seq));
}

// A long session logs every server message: the lines kept for the automation port stay within
// a megabyte, the latest of them, in order.
TEST(Log, KeptLinesStayWithinAMegabyteOfTheLatest) {
    engine::log::SetConsole(false);
    const std::string payload(1000, 'x');
    const uint64_t first = engine::log::NextSeq();
    for (int i = 0; i < 3000; ++i) engine::log::Info("RECEIVE :: {} {}", i, payload);
    const auto kept = engine::log::Since(first);
    size_t bytes = 0;
    for (const auto& l : kept) bytes += l.text.size();
    EXPECT_LE(bytes, size_t{1} << 20);
    ASSERT_GT(kept.size(), 900u);
    EXPECT_EQ(kept.back().text, "RECEIVE :: 2999 " + payload);
    for (size_t i = 1; i < kept.size(); ++i) ASSERT_EQ(kept[i].seq, kept[i - 1].seq + 1);
}

// Debug lines are kept for tests and the automation port, and never reach the terminal.
TEST(Log, DebugLinesAreKeptButNotShown) {
    engine::log::SetConsole(true);
    EXPECT_TRUE(engine::log::ShownOnConsole(engine::log::Level::Info));
    EXPECT_TRUE(engine::log::ShownOnConsole(engine::log::Level::Error));
    EXPECT_FALSE(engine::log::ShownOnConsole(engine::log::Level::Debug));
    engine::log::SetConsole(false);
    const uint64_t seq = engine::log::NextSeq();
    engine::log::Debug("chatter {}", 1);
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Debug, "chatter 1", seq));
    EXPECT_FALSE(engine::log::Contains(engine::log::Level::Info, "chatter 1", seq));
}

}  // namespace
