// Numbers a broken or hostile server could put into the table events: each either fails its
// handler with the handler's error line or is shown without overflowing (the debug build runs
// this under the sanitizers, which stop at the first overflow).

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/client/table/table_events_fixture.h"

namespace client::test {
namespace {

class HostileNumbers : public TableEventsTest {
  protected:
    static Json Board(std::vector<int> own) {
        return Json::array({Seat(0, std::move(own)), Seat(1, {1, 1, 1, 1}), Seat(2, {1, 1, 1, 1}),
                            Seat(3, {1, 1, 1, 1})});
    }
    static Json Rejoin(bool fromPlay) {
        Json d = Snapshot("normal", Board({5, 1, 1, 1}));
        d.update(Json{{"fromPlay", fromPlay},
                      {"si", 0},
                      {"uid", "me"},
                      {"maxSeat", 4},
                      {"turn", 0},
                      {"uldv", 4},
                      {"Timer", 20},
                      {"tt", 30},
                      {"leave_players", Json::array()}});
        for (const char* w : {"firstWinner", "secondWinner", "thirdWinner", "fourthWinner"})
            d[w] = Json{{"bonus", 0}, {"winning", 0}};
        return d;
    }
};

TEST_F(HostileNumbers, ExtremeValuesInEveryTableNumberFailOrShowWithoutOverflow) {
    SeatOnline({0, 1, 2, 3});
    struct Field {
        const char* en;
        Json data;
        const char* pointer;
    };
    const Field fields[] = {
        {"TAD", Snapshot("normal", Board({1, 1, 1, 1})), "/entryFee"},
        {"TAD", Snapshot("normal", Board({1, 1, 1, 1})), "/maxSeat"},
        {"UTS", Turn(0, Board({1, 1, 1, 1})), "/tt"},
        {"UTS", Turn(0, Board({1, 1, 1, 1})), "/diceValue"},
        {"UTS", Turn(0, Board({1, 1, 1, 1})), "/tb_data/0/currentTokenPosition/0"},
        {"UTS", Turn(0, Board({1, 1, 1, 1})), "/tb_data/0/timeOutCount"},
        {"UTS", Turn(0, Board({1, 1, 1, 1})), "/tb_data/0/evenPower"},
        {"RC", Json{{"si", 0}, {"ak_si", 0}, {"diceValue", 3}}, "/diceValue"},
        {"MUK", Json{{"si", 0}, {"kukari", 0}, {"diceValue", 3}, {"score", "3"}}, "/diceValue"},
        {"MUK", Json{{"si", 0}, {"kukari", 0}, {"diceValue", 3}, {"score", "3"}}, "/kukari"},
        {"KUK", Json{{"si", 1}, {"kukari", 0}, {"score", "0"}}, "/kukari"},
        {"TUT", Json{{"si", 1}, {"timeOutCount", 1}}, "/timeOutCount"},
        {"RJT_GTI", Rejoin(true), "/Timer"},
        {"RJT_GTI", Rejoin(true), "/tt"},
        {"RJT_GTI", Rejoin(true), "/players/0/currentTokenPosition/0"},
        {"RJT_GTI", Rejoin(false), "/Timer"},
        {"RJT_GTI", Rejoin(false), "/entryFee"},
        {"RJT_GTI", Rejoin(false), "/players/0/lowPower"},
    };
    const Json extremes[] = {INT32_MIN, INT32_MAX, -1, int64_t{1} << 40, "-2147483648"};
    for (const Field& f : fields) {
        for (const Json& v : extremes) {
            Json data = f.data;
            data[Json::json_pointer(f.pointer)] = v;
            gs->isAppPause = false;
            Event(f.en, data);
            StepSeconds(f.en == std::string("RJT_GTI") ? 1.1 : 0.1);
        }
    }
    // Positions at the ends of the range, then a roll and moves that add to them.
    gs->isAppPause = false;
    gs->isCanRejoin = false;
    gs->userinfo.Player_Seat = 0;
    SeatOnline({0, 1, 2, 3});
    Event("UTS", Turn(0, Board({INT32_MAX, INT32_MIN, 57, 1})));
    Event("RC", Json{{"si", 0}, {"ak_si", 0}, {"diceValue", 6}});
    StepSeconds(0.5);
    for (int kukari = 0; kukari < 4; ++kukari) {
        Event("MUK", Json{{"si", 0}, {"kukari", kukari}, {"diceValue", 6}, {"score", "1"}});
        StepSeconds(0.2);
    }
    // The prize is the fee times the seats, beyond 32 bits.
    Json fee = Snapshot("normal", Board({1, 1, 1, 1}));
    fee["entryFee"] = INT32_MIN;
    Event("TAD", fee);
    EXPECT_EQ(gm()->WinPrizeText->text, "-8589934592");
    // The table still follows the server.
    Event("UTS", Turn(2, Board({1, 1, 1, 1})));
    EXPECT_EQ(mc()->ActivePlayer, 2);
}

}  // namespace
}  // namespace client::test
