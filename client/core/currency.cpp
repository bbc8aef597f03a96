// Amounts in Indian currency notation: ICU's "hi-IN" currency format, sign cut off.

#include <regex>
#include <stdexcept>

#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "client/core/gs.h"

namespace client {

namespace {

// Culture-neutral decimal text: optional sign, digits with "." as the decimal point.
bool IsDecimalText(const std::string& s) {
    static const std::regex re(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\s*$)");
    return std::regex_match(s, re);
}

std::string Trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

std::string GS::ReturnIntwithComma(const std::string& value) const {
    if (!IsDecimalText(value))
        throw std::invalid_argument("Input string was not in a correct format: \"" + value + "\"");
    std::string number = Trimmed(value);
    if (!number.empty() && number[0] == '+') number.erase(0, 1);

    UErrorCode status = U_ZERO_ERROR;
    auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale("hi", "IN"))
                         .unit(icu::CurrencyUnit(u"INR", status))
                         .roundingMode(UNUM_ROUND_HALFUP)
                         .sign(UNUM_SIGN_NEGATIVE);
    icu::UnicodeString formatted =
        formatter.formatDecimal(icu::StringPiece(number.c_str()), status).toString(status);
    if (U_FAILURE(status)) throw std::invalid_argument("amount does not format: \"" + value + "\"");

    std::string text;
    formatted.toUTF8String(text);
    // Keep what follows the rupee sign, without spaces; a negative amount keeps its minus sign,
    // wherever the culture puts it.
    const std::string rupee = "\u20B9";
    bool negative = text.find('-') != std::string::npos || text.find("\u2212") != std::string::npos;
    size_t at = text.find(rupee);
    std::string after = at == std::string::npos ? text : text.substr(at + rupee.size());
    std::string out;
    for (size_t i = 0; i < after.size();) {
        if (after[i] == ' ') {
            ++i;
        } else if (after.compare(i, 2, "\u00A0") == 0) {
            i += 2;
        } else if (after.compare(i, 3, "\u202F") == 0 || after.compare(i, 3, "\u2212") == 0) {
            i += 3;
        } else if (after[i] == '-') {
            ++i;
        } else {
            out += after[i++];
        }
    }
    return negative ? "-" + out : out;
}

}  // namespace client
