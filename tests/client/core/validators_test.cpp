/*
 * Runs the text validators of GS against tables of accepted and refused inputs. Each test hands
 * one validator and its table to a shared helper, which calls it once per row and compares the
 * verdict. The rows sit mostly in pairs on either side of a limit, so a loosened or tightened
 * pattern shows up as a named text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/gs.h"

using client::GS;

namespace {

struct Case {
    std::string text;
    bool valid;
};

// Takes a plain function pointer, so a validator must be callable without a GS object. EXPECT lets
// the remaining rows run after a failure, and the quotes around the text make spaces and line
// breaks at its ends visible.
void ExpectAll(bool (*check)(const std::string&), const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(check(c.text), c.valid) << "\"" << c.text << "\"";
}

TEST(Validators, Email) {
    // The two address rows pin the range of the last number: 255 passes, 256 does not.
    ExpectAll(GS::IsValidEmail, {
                                    {"ab@mail.com", true},
                                    {"a@mail.com", true},           // a single letter
                                    {"first.last@mail.com", true},  // dotted local part
                                    {"x_y-z@ex-ample.co.in", true},
                                    {"ab@mail.info", true},
                                    {"ab@m.com", false},        // one-character label
                                    {"ab@mail.museum", false},  // five-letter top-level domain
                                    {"ab@1mail.com", false},    // label must start with a letter
                                    {"ab@192.168.0.255", true},
                                    {"ab@192.168.0.256", false},
                                    {"1@mail.com", false},    // one character, not a letter
                                    {"ab@mail.com\n", true},  // "$" takes one final break
                                    {"ab@mail.com\n\n", false},
                                    {"élan@mail.com", true},  // \w is Unicode
                                    {"ab mail.com", false},
                                    {"", false},
                                });
}

TEST(Validators, Password) {
    // Six characters with both letter cases are enough; "abcDef" passes without a digit or symbol.
    // Where a break stands matters: "aB\ncdef" and "aBcdef\n" hold the same characters, and only
    // the second passes.
    ExpectAll(GS::IsValidPass, {
                                   {"abcDef", true},
                                   {"a1234B", true},
                                   {"aB!@#$%", true},
                                   {"abcDe", false},     // five characters
                                   {"abcdef", false},    // no upper case
                                   {"ABCDEF", false},    // no lower case
                                   {"abc Def", false},   // a space anywhere
                                   {"aB\ncdef", false},  // a break before the sixth character
                                   {"aBcdef\n", true},
                               });
}

TEST(Validators, Digits) {
    // Exactly ten digits, so 9 and 11 both fail; one final line break is tolerated here too.
    ExpectAll(GS::IsMobileNumber, {{"9876543210", true},
                                   {"9876543210\n", true},
                                   {"987654321", false},
                                   {"98765432101", false},
                                   {"98765a3210", false}});
    ExpectAll(GS::IsValidOtp, {{"123456", true}, {"12345", false}, {"1234567", false}});
    // "56000a" has the right length, six, and fails only for its letter.
    ExpectAll(GS::IsValidPinCode, {{"560001", true}, {"56000", false}, {"56000a", false}});
    // Between 9 and 18 digits: both ends pass, while 8 and 19 fail.
    ExpectAll(GS::IsValidBankAccoutNo, {{"123456789", true},
                                        {"123456789012345678", true},
                                        {"12345678", false},
                                        {"1234567890123456789", false}});
}

TEST(Validators, DateOfBirth) {
    // Slash, dash and dot all separate the parts. Day 0 is accepted but month 0 is not, and the
    // year needs more than one digit.
    ExpectAll(GS::IsValidDOB, {
                                  {"31/12/1999", true},
                                  {"0/1/99", true},
                                  {"00-01-2000", true},
                                  {"29/02/20", true},
                                  {"31.02.2000", true},  // no calendar check
                                  {"32/01/2000", false},
                                  {"15.13.2000", false},
                                  {"1/1/1", false},
                                  {"1/0/2000", false},
                              });
}

TEST(Validators, PanIfscUpi) {
    // Five letters, four digits and a letter, in either case; the refused rows lack the last
    // letter or one of the first five.
    ExpectAll(
        GS::IsValidPanCardNumer,
        {{"ABCDE1234F", true}, {"abcde1234f", true}, {"ABCDE1234", false}, {"ABCD1234F", false}});
    // Four letters, a zero, then six letters or digits. "SBI00001234" has the full eleven
    // characters but a digit in fourth place.
    ExpectAll(GS::IsValidIFSCCode, {{"SBIN0001234", true},
                                    {"sbin000abcd", true},
                                    {"SBI00001234", false},
                                    {"SBIN000123", false}});
    // Exactly one "@" with text on both sides and no spaces; a dot may stand on either side.
    ExpectAll(GS::IsValidUpiID, {{"name.one-2@okbank", true},
                                 {"user_1@upi.in", true},
                                 {"@okbank", false},
                                 {"name@", false},
                                 {"na me@okbank", false},
                                 {"a@b@c", false}});
}

}  // namespace
