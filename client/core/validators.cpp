// The format checks of the account and payout forms. ICU's regex engine gives the semantics the
// patterns were written for: Unicode \w, "$" also before one final line break, lookahead.

#include <map>
#include <memory>
#include <mutex>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "client/core/gs.h"
#include "engine/log.h"

namespace client {

namespace {

// Owns one compiled regex. A source that does not compile leaves the pointer null, and Find then
// answers false for every text, so a broken pattern rejects input rather than crashing.
class Pattern {
  public:
    explicit Pattern(const char* source) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError pe;
        pattern_.reset(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), pe, status));
        if (U_FAILURE(status)) {
            engine::log::Error("validator pattern does not compile: {} ({})", source,
                               u_errorName(status));
            pattern_.reset();
        }
    }

    // A search from the start: every pattern is anchored with "^", and the password pattern has
    // no "$", so a whole-text match would be wrong.
    bool Find(const std::string& text) const {
        if (!pattern_) return false;
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
        // The matcher is made for each call because it carries the search's state, while the
        // compiled pattern stays unchanged. It refers to `input` without copying it, so `input`
        // has to outlive it.
        std::unique_ptr<icu::RegexMatcher> m(pattern_->matcher(input, status));
        if (U_FAILURE(status)) return false;
        bool found = m->find(status);
        // A search that ends in an error counts as no match.
        return U_SUCCESS(status) && found;
    }

  private:
    std::unique_ptr<icu::RegexPattern> pattern_;
};

bool Check(const char* source, const std::string& text) {
    // Patterns are compiled once; the compiled form is shared read-only.
    static std::mutex mu;
    // The key is the pointer, not its characters, so callers must pass constants that live as long
    // as the program, like those below. A pattern text built in a temporary buffer could miss the
    // cache or, at a reused address, find another pattern's entry.
    static std::map<const char*, std::unique_ptr<Pattern>> cache;
    const Pattern* p;
    {
        // The lock covers the lookup and the first compile, so two threads never fill one slot
        // together. The match runs after it is released; `p` stays valid because entries are never
        // erased.
        std::lock_guard lock(mu);
        auto& slot = cache[source];
        if (!slot) slot = std::make_unique<Pattern>(source);
        p = slot.get();
    }
    return p->Find(text);
}

constexpr const char* kEmail =
    R"(^(([\w-]+\.)+[\w-]+|([a-zA-Z]{1}|[\w-]{2,}))@((([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.)"
    R"(([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])\.)"
    R"(([0-1]?[0-9]{1,2}|25[0-5]|2[0-4][0-9])){1}|([a-zA-Z]+[\w-]+\.)+[a-zA-Z]{2,4})$)";
// Each lookahead tests from the start and consumes nothing, so the three conditions may be met in
// any order: "Abcdef" passes, "abcdef" lacks a capital and "Abcde" is too short.
constexpr const char* kPass = R"(^(?=.*[a-z])(?=.*[A-Z])(?=.{6,}))";
constexpr const char* kTenDigits = R"(^[0-9]{10}$)";
constexpr const char* kSixDigits = R"(^[0-9]{6}$)";
// Day, month, year, each checked on its own by its digits and not against a calendar: "12/13/2000"
// fails because no month alternative matches 13.
constexpr const char* kDob =
    R"(^([0]?[0-9]|[12][0-9]|[3][01])[./-]([0]?[1-9]|[1][0-2])[./-]([0-9]{4}|[0-9]{2})$)";
// Five letters, four digits and a letter, in either case, as in "ABCDE1234F".
constexpr const char* kPan = R"(^([a-zA-Z]){5}([0-9]){4}([a-zA-Z]){1}?$)";
constexpr const char* kIfsc = R"(^[A-Za-z]{4}[a-zA-Z0-9]{7}$)";
constexpr const char* kBankAccount = R"(^[0-9]{9,18}$)";
constexpr const char* kUpi = R"(^[\w.-]+@[\w.-]+$)";

}  // namespace

bool GS::IsValidEmail(const std::string& email) {
    return Check(kEmail, email);
}
bool GS::IsValidPass(const std::string& pass) {
    // The pattern's dots would accept a space ("Ab cdef" matches it), so spaces are refused before
    // it runs.
    if (pass.find(' ') != std::string::npos) return false;
    return Check(kPass, pass);
}
bool GS::IsMobileNumber(const std::string& number) {
    return Check(kTenDigits, number);
}
bool GS::IsValidOtp(const std::string& number) {
    return Check(kSixDigits, number);
}
bool GS::IsValidPinCode(const std::string& number) {
    return Check(kSixDigits, number);
}
bool GS::IsValidDOB(const std::string& date) {
    return Check(kDob, date);
}
bool GS::IsValidPanCardNumer(const std::string& pannumber) {
    return Check(kPan, pannumber);
}
bool GS::IsValidIFSCCode(const std::string& IFSC) {
    return Check(kIfsc, IFSC);
}
bool GS::IsValidBankAccoutNo(const std::string& bankAccoutNumber) {
    return Check(kBankAccount, bankAccoutNumber);
}
bool GS::IsValidUpiID(const std::string& upiId) {
    return Check(kUpi, upiId);
}

}  // namespace client
