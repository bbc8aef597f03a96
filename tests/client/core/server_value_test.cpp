/*
 * Checks how typed readers pull values out of a server's JSON object by key, whether a value was
 * written bare or as quoted text. Each test parses a small document and passes it with a key to a
 * reader, which returns the converted value or throws ServerValueError. HasServerField answers
 * whether a key is usable without throwing.
 */
#include <gtest/gtest.h>

#include "client/core/server_value.h"

using client::Json;
using client::ServerValueError;

namespace {

TEST(ServerValue, QuotedAndBareValuesReadAlike) {
    Json d = Json::parse(R"({"n": 42, "s": "42", "f": true, "fs": "TRUE", "d": 1.5, "ds": "1.5",
                             "neg": "-7", "big": 2147483647, "fl": "False"})");
    EXPECT_EQ(client::ServerInt(d, "n"), 42);
    EXPECT_EQ(client::ServerInt(d, "s"), 42);
    EXPECT_EQ(client::ServerInt(d, "neg"), -7);
    // The largest 32-bit int still converts; one more, 2147483648, must throw in the last test.
    EXPECT_EQ(client::ServerInt(d, "big"), 2147483647);
    EXPECT_TRUE(client::ServerFlag(d, "f"));
    EXPECT_TRUE(client::ServerFlag(d, "fs"));
    EXPECT_FALSE(client::ServerFlag(d, "fl"));
    EXPECT_DOUBLE_EQ(client::ServerDouble(d, "d"), 1.5);
    EXPECT_DOUBLE_EQ(client::ServerDouble(d, "ds"), 1.5);
    EXPECT_FLOAT_EQ(client::ServerFloat(d, "ds"), 1.5f);
    // Numbers and flags read as their literal text.
    EXPECT_EQ(client::ServerText(d, "n"), "42");
    EXPECT_EQ(client::ServerText(d, "f"), "true");
    EXPECT_EQ(client::ServerText(d, "d"), "1.5");
}

TEST(ServerValue, StringsYieldTheirDecodedContent) {
    Json d = Json::parse(R"({"name": "Ra\u00e9 \"Ace\" \\ line\nnext", "hindi": "नमस्ते",
                             "url": "https:\/\/x.in\/a?b=1"})");
    // The raw string above leaves its escapes to the JSON parser, while here the compiler resolves
    // them, so both sides must meet as the same text.
    EXPECT_EQ(client::ServerText(d, "name"), "Ra\u00e9 \"Ace\" \\ line\nnext");
    EXPECT_EQ(client::ServerText(d, "hindi"), "नमस्ते");
    EXPECT_EQ(client::ServerText(d, "url"), "https://x.in/a?b=1");
    // Whole runs of quotes go from both ends, but the quote between b and c stays.
    EXPECT_EQ(client::TrimQuotes("\"\"ab\"c\"\""), "ab\"c");
}

TEST(ServerValue, MissingOrUnconvertibleValuesThrow) {
    Json d = Json::parse(R"({"a": "x", "f": 1.5, "big": 2147483648, "flag": "yes", "e": "",
                             "nul": null, "arr": [1]})");
    EXPECT_THROW(client::ServerText(d, "missing"), ServerValueError);
    EXPECT_THROW(client::ServerInt(d, "a"), ServerValueError);
    // A fraction is refused rather than cut down to 1.
    EXPECT_THROW(client::ServerInt(d, "f"), ServerValueError);
    EXPECT_THROW(client::ServerInt(d, "big"), ServerValueError);
    EXPECT_THROW(client::ServerInt(d, "e"), ServerValueError);
    EXPECT_THROW(client::ServerInt(d, "nul"), ServerValueError);
    EXPECT_THROW(client::ServerFlag(d, "flag"), ServerValueError);
    EXPECT_THROW(client::ServerDouble(d, "a"), ServerValueError);
    EXPECT_THROW(client::ServerDouble(d, "arr"), ServerValueError);
    EXPECT_THROW(client::ServerText(Json::array(), "a"), ServerValueError);
    // A null is an absent key, not the text "null".
    EXPECT_THROW(client::ServerText(d, "nul"), ServerValueError);
    EXPECT_FALSE(client::HasServerField(d, "nul"));
    EXPECT_FALSE(client::HasServerField(d, "missing"));
    EXPECT_FALSE(client::HasServerField(Json::array(), "a"));
    // An empty string counts as present, although ServerInt cannot convert it.
    EXPECT_TRUE(client::HasServerField(d, "e"));
    try {
        client::ServerText(d, "nul");
        // Reached only when nothing was thrown; the handler then checks that the message names the
        // key.
        FAIL();
    } catch (const ServerValueError& e) {
        EXPECT_NE(std::string(e.what()).find("missing key \"nul\""), std::string::npos) << e.what();
    }
    try {
        client::ServerInt(d, "a");
        FAIL();
    } catch (const ServerValueError& e) {
        EXPECT_NE(std::string(e.what()).find("\"a\""), std::string::npos) << e.what();
    }
}

}  // namespace
