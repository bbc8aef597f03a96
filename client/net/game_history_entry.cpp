#include "client/net/game_history_entry.h"

namespace client::history_entry {

namespace {

std::string KindOf(const GS& gs) {
    if (gs.localTable) return "local";
    switch (gs.gameType) {
        case GS::GameType::DICELESS:
            return "diceLess";
        case GS::GameType::PLAYWITHFRIENDS:
            return "private";
        case GS::GameType::ONLINE:
            break;
    }
    return "online";
}

}  // namespace

HistoryEntry FromResult(const messages::WinnerDeclared& result, const GS& gs,
                        const std::string& diceMark, const std::string& tableId, int64_t nowMs) {
    HistoryEntry e;
    e.endedAtMs = nowMs;
    e.kind = KindOf(gs);
    e.fee = gs.bootData.bootValue;
    e.ownSeat = gs.userinfo.Player_Seat;
    e.diceMark = diceMark;
    e.tableId = tableId;
    const std::string me = gs.TableUserId();
    if (!result.players.ok()) return e;
    int32_t place = 0;
    for (const messages::ResultEntry& p : *result.players) {
        ++place;
        if (!p.si) continue;
        HistorySeat s;
        s.si = *p.si;
        s.name = p.name.value_or("");
        s.place = place;
        s.prize = p.prize.ok() ? *p.prize : "";
        if (p.userId && *p.userId == me) e.ownSeat = s.si;
        e.seats.push_back(std::move(s));
    }
    return e;
}

}  // namespace client::history_entry
