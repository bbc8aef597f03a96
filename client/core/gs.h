#pragma once

// GS: the client's global state, one component for the whole run, reached through GS::Inst.
//
//   #include "client/core/gs.h"
//   GS::Inst->userinfo.Player_Seat = si;             // records change in place, never replaced
//   if (GS::Inst->gameType == GS::GameType::DICELESS) ...
//   GS::GameTypeWireName(GS::GameType::PLAYWITHFRIENDS)  // "private"
//   GS::IsValidEmail(text); GS::Inst->ReturnIntwithComma("1234567")  // "12,34,567.00"
//
// The start-up screen creates it (CreateGlobalState) on a persistent node; every screen finds the
// same instance. Everything here runs on the frame thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/dice_ledger.h"
#include "client/core/game_history.h"
#include "client/core/game_history_tape.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace client {

class GS : public engine::Component {
  public:
    enum class GameType : int32_t { ONLINE = 0, DICELESS = 1, PLAYWITHFRIENDS = 2 };

    struct UserData {
        std::string ID;
        std::string Name;
        std::string Email;
        std::string OTP;
        std::string ReferalCode;
        std::string MobileNo;
        std::string UserType;
        std::string PicUrl;
        double Chips = 0;
        double Cash = 0;
        std::string Socket_ID;
        std::string Ult;
        std::string Game_Type;
        std::string tokenColor;
        std::string Current_Table_ID;
        int32_t Player_Seat = 0;  // set to -1 when the global state is created
        double totalBalance = 0;
        double winningBalance = 0;
        double bonusBalance = 0;
        double addMoneyBalance = 0;
        double totalPrizeAmount = 0;
    };

    struct BootData {
        int32_t bootValue = 0;
        int32_t twoPlayers = 0;
        int32_t fourPayers = 0;
        std::string bootID;
    };

    struct GameData {
        std::string gameId;
        std::string modeId;
        std::string gameTypeId;
        std::string tabelId;
        std::string winScoreValue;
        std::string maxPlayer;
        std::vector<BootData> bootInfo;  // appended per entry-fee list, never emptied
    };

    struct UserWithdrawal {
        std::string bankHolderName;
        std::string bankName;
        std::string bankAccountNumber;
        std::string bankIFSCcode;
        std::string bankUpiId;
    };

    static GS* Inst;

    UserData userinfo;
    GameData gameinfo;
    BootData bootData;
    UserWithdrawal userWithdrawal;
    GameType gameType = GameType::ONLINE;
    bool isCanRejoin = false;
    bool IsThirdSix = false;
    bool Partner_Left = false;
    bool UserTurn = false;
    int32_t TturnSeconds = 0;
    float runningSecond = 0;
    int32_t MaxPlayer = 0;
    int32_t LastTurn = 0;
    std::string DEVICE_ID;
    std::string playWithFriendShareInviteLink;
    std::string inviteRoomCode;
    int32_t PING_INTERVAL = 0;
    std::vector<int32_t> PONG_TIMEINTERVAL;
    std::string RefferalType;
    std::string RefferalCode;
    bool isPaymentRun = false;
    bool isRJTFromRefresh = false;
    std::string privacyPolicy;
    std::string termsAndConditon;
    std::string supportEmail;
    bool mainTenanceMode = false;
    bool isMUKReceive = false;
    bool isMUKAnimation = false;
    bool showReferEarnBanner = false;
    bool isShowPlayWithFriendBanner = false;
    std::string playStoreDownloadLink;
    bool isAppPause = false;
    engine::RoutineHandle moveMentAnim;
    // A local game runs (against the computer or pass-and-play), and the seats people play on
    // this device in it (pass-and-play has several); online only the own seat is played here.
    bool localTable = false;
    // The player chose "Play offline" at start-up: only the local games can be played.
    bool offlineMode = false;
    std::vector<int32_t> localSeats;
    // The id a local game's messages name the device's player by (its own, not a sign-in's).
    std::string localUserId;
    std::string toastText = "Text copied to clipboard";
    DiceLedger diceLedger;  // the current table's checkable dice, seen from here
    // The finished games kept on the device; null when there is no data folder (tests).
    std::shared_ptr<GameHistory> history;
    // The messages of the table being played, as they arrived or as the local table host made
    // them (kept with the game at its result, for its replay).
    TableTape tableTape;
    // A kept game is being replayed: nothing is sent, recorded or kept, and the result card
    // shows the dice mark the game had (`replayMark`).
    bool replaying = false;
    std::string replayMark;

    // Whether the die and the tokens of seat `si` are played by someone at this device.
    bool PlaysSeatHere(int32_t si) const;
    // The user the current table's messages must name as their own: the signed-in user, or the
    // device's player at a local table. Empty before any sign-in.
    const std::string& TableUserId() const { return localTable ? localUserId : userinfo.ID; }
    // The seat opposite the user's: 0<->2, 1<->3; -1 for any other seat.
    int32_t PartnerIndex() const;
    // An amount in Indian currency notation without the sign: "1234567" -> "12,34,567.00".
    // Throws std::invalid_argument when `value` is not a decimal number.
    std::string ReturnIntwithComma(const std::string& value) const;

    static bool IsValidEmail(const std::string& email);
    static bool IsValidPass(const std::string& pass);
    static bool IsMobileNumber(const std::string& number);
    static bool IsValidOtp(const std::string& number);
    static bool IsValidPinCode(const std::string& number);
    static bool IsValidDOB(const std::string& date);
    static bool IsValidPanCardNumer(const std::string& pannumber);
    static bool IsValidIFSCCode(const std::string& IFSC);
    static bool IsValidBankAccoutNo(const std::string& bankAccoutNumber);
    static bool IsValidUpiID(const std::string& upiId);

    // The deep-link plugin's text of the link that opened the app.
    std::string GetDeepLinkData();
    void onShowToastClicked();
    void showAndroidToast();

    // "normal", "diceLess", "private"; and back (nothing for an unknown name).
    static const char* GameTypeWireName(GameType t);
    static std::optional<GameType> GameTypeFromWireName(const std::string& name);
    // "ONLINE", "DICELESS", "PLAYWITHFRIENDS" (the automation port shows these).
    static const char* GameTypeName(GameType t);

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

// Makes the global state on a persistent node (once; a second call returns the live one).
GS* CreateGlobalState(engine::World& world);

}  // namespace client
