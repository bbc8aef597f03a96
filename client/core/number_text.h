#pragma once

// The conversions of a value's text, as every reader of the server's values makes them: the
// surrounding double quotes removed (BasicStuff::trim_char_arry), integers as 32 bits, numbers
// with "." as the decimal point, flags "true" / "false" in any letter case. A text that does not
// convert throws ServerValueError.
//
//   int32_t seat = ParseInt32(" 3");      // white space around the digits is allowed
//   double coins = ParseDouble("1e3");
//   bool on = ParseFlag("TRUE");

#include <cstdint>
#include <string>
#include <string_view>

#include "client/core/value_error.h"

namespace client {

struct BasicStuff {
    // The characters stripped from both ends of a value's text.
    static constexpr char trim_char_arry[] = {'"'};
};

// Removes every leading and trailing double-quote character.
std::string TrimQuotes(std::string_view text);

int32_t ParseInt32(std::string_view text);
double ParseDouble(std::string_view text);  // "." as the decimal point, exponent allowed
bool ParseFlag(std::string_view text);      // "true" / "false" in any letter case

}  // namespace client
