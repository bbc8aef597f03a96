/*
 * Shows the weekly leaderboard in a scrolling list with the user's own row fixed below it. A click
 * on "OpenLeaderboard" opens the popup at once with a loading text and sends the request; OnBoard
 * fills the rows when the answer comes. Row texts are made on demand and kept in rows_ for later
 * answers, so every refresh has to reset whatever an earlier one may have changed.
 */
#include "client/lobby/leaderboard_popup.h"

#include <algorithm>

#include <fmt/format.h>

#include "client/core/gs.h"
#include "client/lobby/lobby_popup_anim.h"
#include "client/lobby/lobby_requests.h"
#include "client/lobby/lobby_widgets.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

LeaderboardPopup* LeaderboardPopup::Inst = nullptr;

namespace {

using engine::Color;
const Color kInk = Color::Hex("#3b2a6b");
constexpr float kRowHeight = 64;
constexpr engine::Size kViewport{820, 640};

// Whole days and hours, rounded down: 200000 seconds gives d = 2 with 27200 left, so h = 7 and the
// text ends in "2d 7h".
std::string EndsText(int64_t seconds) {
    const int64_t d = seconds / 86400, h = (seconds % 86400) / 3600;
    return fmt::format("This week · ends in {}d {}h", d, h);
}

}  // namespace

// Used for the list and for the user's own line, so both read alike. Rank 3 with one win and 30
// points gives "#3", the name, "1 win" and "30 pts"; a rank of 0 or less shows "-".
std::string LeaderboardPopup::RowText(const messages::BoardRow& row) {
    const std::string rank = row.rank > 0 ? fmt::format("#{}", row.rank) : "-";
    return fmt::format("{}  {}  {} {}  {} pts", rank, row.un, row.wins,
                       row.wins == 1 ? "win" : "wins", row.points);
}

LeaderboardPopup* LeaderboardPopup::Build(engine::Node& canvas) {
    using namespace lobby_ui;
    engine::Node* screen = canvas.AddChild("LeaderboardPopup");
    auto* c = screen->AddComponent<LeaderboardPopup>();
    auto click = [c](const std::string& n) { c->OnClickButton(n); };
    auto [bg, popup] = AddPopup(*screen, "bg", "Leaderboard", "lobby_panel", {940, 1180});
    c->bg = bg;
    c->popup = popup;
    AddText(*popup, "Title", "Leaderboard", 60, {0, 500, 0}, {800, 90}, Color::White(), true);
    AddButton(*popup, "CloseLeaderboard", "lobby_close", {100, 100}, {410, 540, 0}, click);
    c->weekText = AddText(*popup, "Week", "Loading...", 32, {0, 410, 0}, {860, 50}, Color::White());
    engine::Node* view = popup->AddChild("Rows");
    view->position = {0, 40, 0};
    auto* scroll = view->AddComponent<engine::ScrollView>();
    scroll->horizontal = false;
    scroll->viewport = kViewport;
    c->rowsContent = view->AddChild("Content");
    scroll->content = c->rowsContent;
    AddText(*popup, "YouLabel", "You", 34, {0, -340, 0}, {800, 50}, kInk, true);
    // Placed on the popup and not in the scrolling content, so it stays in view wherever the list
    // is scrolled.
    c->ownRowText = AddText(*popup, "LeaderboardMe", "", 38, {0, -410, 0}, {820, 70},
                            Color::Hex("#b8860b"), true);
    return c;
}

void LeaderboardPopup::Awake() {
    Inst = this;
}

void LeaderboardPopup::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void LeaderboardPopup::OnClickButton(const std::string& name) {
    if (name == "OpenLeaderboard") {
        // Offline the popup still opens, with the reason in place of the week, and returns before
        // any request is made.
        if (GS::Inst && GS::Inst->offlineMode) {
            weekText->text = "The leaderboard needs the game server.";
            OpenLobbyPopup(bg, popup);
            return;
        }
        weekText->text = "Loading...";
        OpenLobbyPopup(bg, popup);
        SendLobbyRequest([](const SocketEventManager&) { return messages::LeaderboardRequest{}; });
    } else if (name == "CloseLeaderboard") {
        CloseLobbyPopup(bg, popup);
    }
}

void LeaderboardPopup::OnBoard(const messages::Leaderboard& board) {
    weekText->text = EndsText(board.ends);
    // Centre of the first row, measured from the middle of the viewport: 320 - 32 = 288. Row i
    // lies 64 * i lower, so the tenth is at -288 and ten rows fill the height exactly.
    const float top = kViewport.h / 2 - kRowHeight / 2;
    // An empty board shows one line saying so in the first row's place.
    const size_t shown = std::max<size_t>(board.rows.size(), 1);
    // Rows are only added, never removed. Each one's place depends on its index alone, so rows
    // kept from an earlier answer need no moving.
    while (rows_.size() < shown) {
        const size_t i = rows_.size();
        engine::Text* t = lobby_ui::AddText(*rowsContent, fmt::format("BoardRow{}", i), "", 34,
                                            {0, top - kRowHeight * static_cast<float>(i), 0},
                                            {800, kRowHeight - 4}, kInk);
        t->align = engine::TextAlign::Left;
        rows_.push_back(t);
    }
    for (size_t i = 0; i < rows_.size(); ++i) {
        engine::Text* t = rows_[i];
        // After a board of ten rows, one of three leaves rows 3 to 9 in the list but scaled to
        // zero.
        t->node()->scale = i < shown ? engine::Vec3::One() : engine::Vec3::Zero();
        // Covers the placeholder in row 0 as well as the surplus rows. Colour and weight are reset
        // because the row may last have shown the user's own highlighted entry.
        if (i >= board.rows.size()) {
            t->text = i == 0 ? "No games this week yet." : "";
            t->color = kInk;
            t->bold = false;
            continue;
        }
        const messages::BoardRow& row = board.rows[i];
        t->text = RowText(row);
        t->color = row.me ? Color::Hex("#b8860b") : kInk;
        t->bold = row.me;
    }
    // The user's own row comes separately from the list, so it shows even when the user is not
    // among the rows sent.
    ownRowText->text = board.me.rank > 0 ? RowText(board.me) : "No game this week yet";
}

}  // namespace client
