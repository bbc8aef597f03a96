/*
 * Holds the UTF-8 and UTF-16 conversions to one table, each row going to UTF-16 and that result
 * back again, with faulty input replaced rather than refused, so that it returns changed.
 */
#include <gtest/gtest.h>

#include "engine/utf16.h"

namespace engine {
namespace {

TEST(Utf16, TextsGoThereAndBackAndFaultsBecomeTheReplacementCharacter) {
    const struct {
        std::string utf8;
        std::u16string utf16;
        // Equals utf8 except in the faulty rows, where each bad byte becomes one U+FFFD: the two
        // bytes C0 AF return as EF BF BD twice.
        std::string back;
    } cases[] = {
        {"", u"", ""},
        {"Ludo \xE2\x82\xB9"
         "20",
         u"Ludo \u20B920",
         "Ludo \xE2\x82\xB9"
         "20"},
        {"\xF0\x9F\x8E\xB2", u"\xD83C\xDFB2", "\xF0\x9F\x8E\xB2"},  // a die, beyond U+FFFF
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"\xC0\xAF", u"\xFFFD\xFFFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong '/'
        {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
        {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},             // beyond U+10FFFF
        {"ok\xE2\x82", u"ok\xFFFD\xFFFD", "ok\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.utf8)), c.back) << c.utf8;
    }
    // An unpaired surrogate from Java.
    EXPECT_EQ(Utf16ToUtf8(u"x\xD800y"), "x\xEF\xBF\xBDy");
    // A low surrogate with no high one before it.
    EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace engine
