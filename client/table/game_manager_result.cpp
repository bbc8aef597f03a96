// The entry-fee coin animation and the result screen of the table.

#include "client/core/gs.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_box_property.h"
#include "client/table/table_services.h"
#include "engine/asset_release.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

namespace {

// A players field that is not ok() yields a shared empty list, so callers can loop without a check
// of their own. Otherwise the reference points into `result`, which must outlive it.
const std::vector<messages::ResultEntry>& ResultPlayers(const messages::WinnerDeclared& result) {
    static const std::vector<messages::ResultEntry> none;
    return result.players.ok() ? *result.players : none;
}

// The finishing order on the result card's rank rows: name and prize of each listed player. Rows
// with nobody to show go, with their info buttons (a two-seat table has two rows).
void ShowRanks(engine::Node* card, const messages::WinnerDeclared& result) {
    // The position in the list is the rank: entry 0 fills RankRow1. With two entries, i = 2 and 3
    // are unlisted, so the parts of rows 3 and 4 shrink to zero. Parts the card lacks are passed
    // over.
    if (!card) return;
    const std::vector<messages::ResultEntry>& players = ResultPlayers(result);
    for (size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        const bool listed = i < players.size() && players[i].object && players[i].hasKeys;
        for (const std::string& part :
             {"RankRow" + n, "RankName" + n, "RankPlayer" + n, "RankPrize" + n, n})
            if (engine::Node* node = card->Find(part))
                node->scale = listed ? engine::Vec3::One() : engine::Vec3::Zero();
        static const char* tips[4] = {"firstInfoToopTip", "secondInfoToolTip", "thirdInfoToolTip",
                                      "forthInfoToolTip"};
        // Only the tip of an unlisted row is touched; a listed row's tip keeps the scale it has.
        if (engine::Node* tip = card->Find(tips[i]); tip && !listed) tip->scale = {0, 0, 0};
        engine::Node* name = card->Find("RankPlayer" + n);
        engine::Node* prize = card->Find("RankPrize" + n);
        auto* nameText = name ? name->GetComponent<engine::Text>() : nullptr;
        auto* prizeText = prize ? prize->GetComponent<engine::Text>() : nullptr;
        if (!nameText || !prizeText) continue;
        // Cleared before the listed test, so a hidden row does not keep the name and prize of an
        // earlier result.
        nameText->text.clear();
        prizeText->text.clear();
        if (!listed) continue;
        const messages::ResultEntry& entry = players[i];
        nameText->text = entry.name.value_or("");
        if (entry.rowPrize) prizeText->text = *entry.rowPrize;
    }
}

// Several people share this device's table: "YOU WON!" would speak for nobody in particular.
bool SharedDevice() {
    return GS::Inst && GS::Inst->localTable && GS::Inst->localSeats.size() > 1;
}

}  // namespace

// The path comes by value because the coroutine suspends between coins and needs its own copy.
// Nine coins at 0.12 s each plus the closing 0.1 s make a run of about 1.18 s.
engine::Routine GameManager::CoinStream(engine::Node* start, double duration,
                                        std::vector<engine::Vec3> path) {
    if (!ui_ || !start) co_return;
    // Read once before the first wait, so the coins share one starting point and `start` is not
    // touched again after a suspension.
    const engine::Vec3 from = PointInFrame(start, ui_);
    for (int i = 0; i < 9; ++i) {
        engine::Node* coin = world().Instantiate(coinPrefab, *ui_);
        if (!coin) co_return;
        coin->SetName("ChipsPrefab");
        engine::Tweens& tw = world().tweens();
        tw.Scale(coin, {1, 1, 1}, 0.4, engine::Ease::Linear);
        coin->position = from;
        std::vector<engine::Vec3> points{from};
        points.insert(points.end(), path.begin(), path.end());
        tw.MovePath(coin, std::move(points), duration, engine::Ease::OutExpo);
        co_await engine::Seconds(0.12);
        coin->Destroy(0.6);
    }
    co_await engine::Seconds(0.1);
}

void GameManager::setBootAnimation() {
    GS* gs = GS::Inst;
    if (!gs) return;
    // A two-seat table uses the blue and green places only; any other value of maxPlayer sends
    // coins from all four.
    if (gs->gameinfo.maxPlayer == "2") {
        StartRoutine(CoinStream(bluePos, 1.3, bluePath));
        StartRoutine(CoinStream(greenPos, 1.3, greenPath));
    } else {
        StartRoutine(CoinStream(bluePos, 1.3, bluePath));
        StartRoutine(CoinStream(yellowPos, 1.3, yellowPath));
        StartRoutine(CoinStream(greenPos, 1.3, greenPath));
        StartRoutine(CoinStream(redPos, 1.3, redPath));
    }
    // By 1.8 s the seat streams have run out (about 1.18 s), so the coins from the target set off
    // after the last seat coin has started.
    Invoke(1.8, [this] { StartRoutine(CoinStream(targetPos, 1.7, upperPath)); });
    if (gs->gameType == GS::GameType::ONLINE || gs->gameType == GS::GameType::PLAYWITHFRIENDS) {
        Invoke(3.0, [this] { OpenWinPrizePopup(); });
        // The two delays add up: the release runs about 4.5 s after the animation starts, some 1.5
        // s after the prize popup opens.
        Invoke(3.5, [this] { Invoke(1.0, [this] { ReleaseUnusedPictures(); }); });
    }
}

void GameManager::ReleaseUnusedPictures() {
    engine::assets::Released freed = engine::assets::ReleaseUnreferenced(world());
    if (freed.pictures > 0)
        engine::log::Info("table: unused assets released ({} pictures, {:.1f} MB)", freed.pictures,
                          freed.bytes / 1048576.0);
    else
        engine::log::Info("table: no unused assets to release");
}

void GameManager::OnReceiveWinnerevent(const messages::WinnerDeclared& result) {
    // Set before the routine starts, because TurnTimer reads it each frame: the clock stops
    // waiting for the player at once, not after the 1.8 s of the loading screen.
    gameEnded = true;
    StartRoutine(WinnerRoutine(result));
}

// Takes its own copy of the message, since the caller's reference may be gone when the wait ends.
engine::Routine GameManager::WinnerRoutine(messages::WinnerDeclared data) {
    table_services::OpenLoadingScreen("Please wait...finishing the game!!");
    co_await engine::Seconds(1.8);
    table_services::CloseLoadingScreen();
    // Rank stays 0 when no entry carries this user's id, and that shows the loser picture. A user
    // at index 0 gets rank 1, the only rank that shows the winner picture.
    int rank = 0;
    try {
        const std::vector<messages::ResultEntry>& players = *data.players;
        const std::string me = GS::Inst ? GS::Inst->TableUserId() : "";
        for (size_t i = 0; i < players.size(); ++i) {
            const messages::ResultEntry& entry = players[i];
            if (!entry.userId || *entry.userId != me) continue;
            rank = static_cast<int>(i) + 1;
            if (ResultScore) ResultScore->text = *entry.score;
            if (ResultReward) ResultReward->text = *entry.prize;
        }
    } catch (const std::exception& e) {
        // An exception ends only the search. A rank already found is kept, and the routine goes on
        // to open the result screen.
        engine::log::Error("OnReceiveWinnerevent : {}", e.what());
    }
    ShowRanks(ResultScreen, data);
    const std::vector<messages::ResultEntry>& players = ResultPlayers(data);
    const std::string winner = players.empty() ? std::string() : players[0].name.value_or("");
    // The winner is the first listed player. Without a name there is nothing to announce, so even
    // a shared device falls back to the picture title.
    const bool shared = SharedDevice() && !winner.empty();
    if (ResultTitle) {
        ResultTitle->sprite =
            table_services::ResourceSprite(rank == 1 ? "Play/Winner" : "Play/Loser");
        // The picture and the winner line get opposite scales from the same flag, so they do not
        // show together.
        ResultTitle->node()->scale = shared ? engine::Vec3::Zero() : engine::Vec3::One();
    }
    if (ResultWinner) {
        ResultWinner->text = shared ? winner + " won!" : "";
        ResultWinner->node()->scale = shared ? engine::Vec3::One() : engine::Vec3::Zero();
    }
    // A replay is a game watched again, not one completed: no advert.
    if (!GS::Inst || !GS::Inst->replaying) table_services::ShowInterstitialGameComplete();
    // The dice-less strip sits above the table's other panels; under the result's veil it goes.
    if (numberSequencePanel) numberSequencePanel->scale = {0, 0, 0};
    // Opened last: nothing suspends after the loading screen closes, so texts and ranks are filled
    // in before the screen appears.
    if (ResultScreen) ResultScreen->scale = {1, 1, 1};
}

}  // namespace client
