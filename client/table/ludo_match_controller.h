#pragma once

// The hub of the table during play: the server's turn, roll, move, capture and leave events call
// into it. It resets the table between turns, runs the turn timer ring, works out which tokens may
// move, moves a token itself when the choice is forced, starts the move and capture animations,
// applies board snapshots and removes the tokens of leaving players. It owns the board-wide
// notifications that cells and tokens listen to.

#include <cstdint>
#include <string>
#include <vector>

#include "client/net/messages/turn.h"
#include "client/table/board_types.h"
#include "client/table/table_event.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace client {

class LudoBoardController;
class LudoHomeController;
class LudoPlayer;
class Players;

struct PlayerInfo {
    int32_t index = 0;
    bool status = true;
    int32_t id = 0;
    std::string name;
    std::string profile_pic;
    std::string tokenName;
};

// A seat's tokens on their path steps, token 1 first: what a turn start or a rejoin puts on the
// board.
struct TokenSteps {
    int32_t si = 0;
    std::vector<int32_t> steps;
};

struct MatchDetail {
    int32_t total_player = 0;
    int32_t Player_index = 0;
    int32_t Player_id = 0;
    std::string token;
    std::vector<PlayerInfo> player_info;
};

class LudoMatchController : public engine::Component {
  public:
    static LudoMatchController* Inst;

    // Board-wide notifications.
    static TableEvent<const std::string&, LudoPlayer*> Add_Player;
    static TableEvent<LudoPlayer*> Remove_Player;
    static TableEvent<LudoPlayer*> Remove_Player_Rejoin;
    static TableEvent<> SetPlayerSize;
    static TableEvent<bool> SetPlayerRing;
    static TableEvent<bool> setTurnAnimation;
    static TableEvent<const std::string&> SetHightLight;
    // A token object is going away: every cell drops that very object from its list.
    static TableEvent<LudoPlayer*> Forget_Token;

    static void OnAdd_Player(const std::string& cell, LudoPlayer* token) {
        Add_Player.Raise(cell, token);
    }
    static void OnRemove_Player(LudoPlayer* token) { Remove_Player.Raise(token); }
    static void OnRemove_Player_Rejoin(LudoPlayer* token) { Remove_Player_Rejoin.Raise(token); }
    static void OnSetPlayerSize() { SetPlayerSize.Raise(); }
    static void OnSetPlayerRing(bool on) { SetPlayerRing.Raise(on); }
    static void OnSetHighLight(const std::string& s) { SetHightLight.Raise(s); }

    LudoBoardController* bc = nullptr;
    LudoMatchController* mc = nullptr;
    MatchDetail match_detail;
    MovementProperty movement_property = MovementProperty::Simple;
    std::vector<int32_t> killplayerid;
    std::vector<int32_t> killtokenindex;
    GamePlay gamePlaystep = GamePlay::None;
    bool KillingToken = false;
    int32_t ActivePlayer = 0;
    int32_t dicenumber = 0;
    int32_t LastDiceNumber = 0;
    float timerstart = 0;
    engine::RoutineHandle cancelTimer;

    void RESET_turn();
    // Every move and capture walk back still running ends at once where it was going, captures
    // included: called before a newer server message is shown.
    void FinishRunningMoves();
    void PlayerTurnStart(int32_t seat);
    void WhenTimerStarted(float secondsGone, int32_t seat);
    void ActivePlayerMovement();
    LudoHomeController* GetActivePlayer();
    void showTokenAimation(bool on);
    void REceiveMovePlayer(int32_t seat, int32_t tokenNumber, const messages::MoveToken& move);
    void SetkillLogic();
    void updateScore(int32_t seat, const std::string& score);
    bool checkPlayerInListOrNot(const std::vector<TokenSteps>& seats) const;
    void SetBoardDataWhenTimeStart(const std::vector<TokenSteps>& seats);
    void resetBoardTokenCurrentPosition(const std::vector<TokenSteps>& seats);
    void setPositionOfPlayer();
    void SETUP_Player();
    void RemovePlayerWhenDisconnect(int32_t seat);
    void removeAllHomeControllerPlayer();
    LudoHomeController* ReceivePASSPlayer(const std::string& color) const;
    LudoPlayer* ReceivePASSHomePlayer(LudoHomeController* home, int32_t tokenNumber) const;

    // The pieces of the movable-token rule.
    void DecidePlayerMovemnt(LudoHomeController* home);
    static int ReturnPossiblePlayer(const LudoHomeController* home);
    static int GetMovementIndex(const LudoHomeController* home);
    static int checkPlayerMovementNotHome(const LudoHomeController* home, int position);

    // The homes of the board (blue, red, green, yellow).
    const std::vector<LudoHomeController*>& Homes() const;
    // The home shown by the panel of a seat; null without one.
    LudoHomeController* HomeOfSeat(int32_t seat) const;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine TurnTimer(Players* panel, float secondsGone);
    // Puts the tokens of `seat` on `steps` (token 1 first); `onlyChanged`: those not there yet.
    void PlaceSeat(int32_t seat, const std::vector<int32_t>& steps, bool onlyChanged);
    void DestroyToken(LudoPlayer* token);
};

}  // namespace client
