#pragma once

// The game's result ("WD") and the prize texts that the result and the rejoin carry
// ("firstWinner" ... "fourthWinner").

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/net/messages/field.h"

namespace client::messages {

// A rank's prize as the result screen's tooltip shows it: {"winning", "bonus"} as texts.
struct PrizeTexts {
    Field<std::string> winning;
    Field<std::string> bonus;
    bool operator==(const PrizeTexts&) const = default;
};
// "firstWinner" ... "fourthWinner", where the message has them as objects.
using RankPrizes = std::array<std::optional<PrizeTexts>, 4>;

// An entry of the result's "players", in finishing order.
struct ResultEntry {
    bool object = false;                  // an object ...
    bool hasKeys = false;                 // ... with at least one key
    std::optional<int32_t> si;            // a seat 0..3, where it reads as one
    std::optional<std::string> userId;    // "ui"."_id"
    std::optional<std::string> name;      // "ui"."un"
    std::optional<std::string> seatName;  // the same, where "si" is a seat and "un" not null
    Field<std::string> score;             // shown as it comes
    Field<std::string> prize;             // shown as it comes
    std::optional<std::string> rowPrize;  // "prize" for the rank rows (any value)
    bool operator==(const ResultEntry&) const = default;
};

struct WinnerDeclared {
    static constexpr const char* kEvent = "WD";
    std::optional<std::string> tbid;
    Field<std::vector<ResultEntry>> players;
    RankPrizes prizes;
    bool operator==(const WinnerDeclared&) const = default;
};

}  // namespace client::messages
