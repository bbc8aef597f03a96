/*
 * Decodes the weekly board, running the listed rows and the viewer's own row through the same row
 * reader; the first required value that fails throws, and no partial board is returned.
 */
#include "client/net/messages/leaderboard.h"

#include "client/core/value_error.h"
#include "client/net/messages/count_read.h"

namespace client::messages {

namespace {

BoardRow DecodeRow(const Json& row) {
    BoardRow r;
    r.rank = ServerCount(row, "rank");
    r.un = ServerText(row, "un");
    r.pp = HasServerField(row, "pp") ? ServerText(row, "pp") : "";
    r.wins = ServerCount(row, "wins");
    r.points = ServerCount(row, "points");
    r.me = HasServerField(row, "me") && ServerFlag(row, "me");
    return r;
}

}  // namespace

Leaderboard DecodeLeaderboard(const Json& data) {
    Leaderboard b;
    b.week = ServerText(data, "week");
    b.ends = ServerCount(data, "ends");
    const Json& rows = ServerField(data, "rows");
    if (!rows.is_array()) throw ServerValueError("key \"rows\": not a list");
    for (const Json& row : rows) b.rows.push_back(DecodeRow(row));
    b.me = DecodeRow(ServerField(data, "me"));
    // Set after decoding, because DecodeRow gives false when the server leaves the flag out of
    // this row.
    b.me.me = true;
    return b;
}

}  // namespace client::messages
