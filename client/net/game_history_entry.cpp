/*
 * Turns a declared result into a history entry and keeps it once per table. The registered route
 * calls Keep, which checks the dice record, has FromResult build the entry and adds it to the
 * history. The dice ledger must already be finished when Keep runs, or the entry carries neither a
 * mark nor a table id.
 */
#include "client/net/game_history_entry.h"

#include <chrono>

#include "client/core/dice_check.h"
#include "client/net/routes.h"
#include "engine/log.h"

namespace client::history_entry {

namespace {

// The local table is tested first, so gameType has no say for it.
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

// The table id of the last entry kept; empty after a game without a record.
std::string lastKeptTable;

void Keep(const messages::WinnerDeclared& result) {
    GS* gs = GS::Inst;
    if (!gs || !gs->history || gs->replaying) return;
    // The record of this table has its result (a game played on this device has no record).
    const DiceLedger& ledger = gs->diceLedger;
    std::string mark, table;
    // The ids must agree, since the ledger may still hold a table other than the one this result
    // is for.
    if (ledger.finished && result.tbid && *result.tbid == ledger.tableId) {
        mark = MarkText(CheckRecord(ledger.entries));
        table = ledger.tableId;
    }
    // Only a non-empty id can mark a repeat: two local games in a row both have "" and both are
    // kept.
    if (!table.empty() && table == lastKeptTable) return;
    lastKeptTable = table;
    using namespace std::chrono;
    const int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    HistoryEntry entry = FromResult(result, *gs, mark, table, now);
    // The table's messages go with it.
    entry.messages = gs->tableTape.Take();
    // The table id is already noted above, so the same result arriving again does not add a second
    // entry even after a failed write.
    if (!gs->history->Add(entry))
        engine::log::Error("history: the game could not be written yet; it is tried again");
}

}  // namespace

void RegisterHistoryRoute() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    routes::On<messages::WinnerDeclared>(Keep);
}

HistoryEntry FromResult(const messages::WinnerDeclared& result, const GS& gs,
                        const std::string& diceMark, const std::string& tableId, int64_t nowMs) {
    HistoryEntry e;
    e.endedAtMs = nowMs;
    e.kind = KindOf(gs);
    e.fee = gs.bootData.bootValue;
    // A fallback: the loop below replaces it with the seat whose user id is this player's.
    e.ownSeat = gs.userinfo.Player_Seat;
    e.diceMark = diceMark;
    e.tableId = tableId;
    if (gs.localTable) e.localSeats = gs.localSeats;
    const std::string me = gs.TableUserId();
    if (!result.players.ok()) return e;
    int32_t place = 0;
    for (const messages::ResultEntry& p : *result.players) {
        // Counted before the skip, so an entry without a seat still uses up its place: if the
        // second has none, the third is still placed 3.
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
