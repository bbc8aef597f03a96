/*
 * Checks how number text becomes a grouped amount with two decimals, and that other text throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "client/core/gs.h"

namespace {

TEST(ReturnIntwithComma, IndianGroupingWithTwoDecimals) {
    client::GS gs;
    // The last three digits form one group and those before go in pairs; outer spaces are dropped
    // and 12.345 rounds to 12.35.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "12,34,567.00"}, {"500", "500.00"},   {"0", "0.00"},   {"1000", "1,000.00"},
        {"100000", "1,00,000.00"},   {"12.345", "12.35"}, {"2.5", "2.50"}, {" 42 ", "42.00"},
        {"-1234.5", "-1,234.50"},    {"-5", "-5.00"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(gs.ReturnIntwithComma(in), out) << in;
}

TEST(ReturnIntwithComma, RefusesTextThatIsNoNumber) {
    client::GS gs;
    for (const char* bad : {"", "abc", "12a", "1.2.3", "--1"})
        EXPECT_THROW(gs.ReturnIntwithComma(bad), std::invalid_argument) << bad;
}

}  // namespace
