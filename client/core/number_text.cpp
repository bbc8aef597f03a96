/*
 * Turns the text of server values into strings, integers, numbers and flags. The three parsers
 * strip outer white space, demand that the whole remaining text converts, and report failure
 * through Fail, which throws. They do not remove quotes themselves, so quoted text has to pass
 * through TrimQuotes first.
 */
#include "client/core/number_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace client {

namespace {

bool IsTrimChar(char c) {
    for (char t : BasicStuff::trim_char_arry)
        if (c == t) return true;
    return false;
}

std::string_view StripSpace(std::string_view s) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Being noreturn lets ParseFlag end in this call without a return value.
[[noreturn]] void Fail(std::string_view what, std::string_view text) {
    throw ServerValueError(std::string(what) + ": \"" + std::string(text) + "\"");
}

}  // namespace

std::string TrimQuotes(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsTrimChar(text[b])) ++b;
    while (e > b && IsTrimChar(text[e - 1])) --e;
    // Text made only of quotes, or empty text, gives an empty string.
    return std::string(text.substr(b, e - b));
}

int32_t ParseInt32(std::string_view text) {
    std::string_view s = StripSpace(text);
    // std::from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int64_t v = 0;
    // Parsing into 64 bits lets 2147483648 convert and then fail the range check below; "12a"
    // fails because end stops before the last character.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() ||
        v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        Fail("not a 32-bit integer", text);
    return static_cast<int32_t>(v);
}

double ParseDouble(std::string_view text) {
    std::string_view s = StripSpace(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars accepts "inf" and "nan", so the finite check is what rejects them.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        Fail("not a number", text);
    return v;
}

bool ParseFlag(std::string_view text) {
    std::string s(StripSpace(text));
    // The cast keeps negative char values out of std::tolower, where they would be undefined
    // behaviour.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
    Fail("not a flag", text);
}

}  // namespace client
