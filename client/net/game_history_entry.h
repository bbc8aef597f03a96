#pragma once

// The history entry of a game that just ended, and the handler that keeps it: its result ("WD") and
// what this device knows of the table (kind, fee, own seat, the dice check's mark).

#include <string>

#include "client/core/game_history.h"
#include "client/core/gs.h"
#include "client/net/messages/result.h"

namespace client::history_entry {

// `diceMark` and `tableId` are empty for a game without a game record.
HistoryEntry FromResult(const messages::WinnerDeclared& result, const GS& gs,
                        const std::string& diceMark, const std::string& tableId, int64_t nowMs);

// Registers, once, the handler that keeps each finished game in GS::Inst->history (a result the
// server sends again after a rejoin is kept once).
void RegisterHistoryRoute();

}  // namespace client::history_entry
