#pragma once

// The client's requests to the game server, one record each; the encoder of each writes the
// envelope {"en", "data"} with the "data" keys in the order the server expects
// (client/net/messages/encode.h). Requests are built by SocketEventManager from the global state.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/net/messages/chat.h"
#include "client/net/messages/daily_reward.h"
#include "client/net/messages/leaderboard.h"
#include "client/net/messages/play_again.h"
#include "client/net/messages/profile_edit.h"
#include "client/net/messages/stats.h"

namespace client::messages {

// The device keys both sign-ups begin with.
struct DeviceFacts {
    std::string det;       // "android" or "ios"
    std::string deviceId;  // "DeviceId"
    std::string ip;
    std::string os;
    double av = 0;   // the app's version
    std::string dc;  // the device model and kind
};

// "SP": a guest's sign-up, or the sign-in of a stored account.
struct SignUpRequest {
    static constexpr const char* kEvent = "SP";
    DeviceFacts device;
    std::string userId;  // "_id"
    std::string fid, gid;
    std::string password;
    std::string type;
    std::string mail;  // "ue"
    std::string mobileNo;
    std::string loginType;    // "ult"
    std::string referCode;    // "rfc"
    std::string lastTableId;  // "tb_id"
    bool isKill = false;
    std::optional<std::string> accountToken;  // "at", after the other keys
};

// "SP" after a Google sign-in.
struct GoogleSignUpRequest {
    static constexpr const char* kEvent = "SP";
    DeviceFacts device;
    std::string userName;       // "un"
    std::string userId;         // "_id"
    std::string picture;        // "pp"
    std::string googleId;       // "gid"
    std::string identityToken;  // "oft"
    std::string mail;           // "ue"
    std::string loginType;      // "ult"
    bool isKill = false;
    std::string lastTableId;  // "tb_id"
    std::optional<std::string> accountToken;
};

// "GETNONCE" {}: the nonce the next Google sign-in's identity token must carry.
struct NonceRequest {
    static constexpr const char* kEvent = "GETNONCE";
};

struct RejoinRequest {
    static constexpr const char* kEvent = "RJT";
    std::string userId;    // "_id"
    std::string gameType;  // "normal", "private" or "diceLess"
    bool fromPlay = false;
};

// The game requests carry "diceProtocol": 2 (the seed is committed with "DSH", revealed with
// "DSR").
struct PlayGameRequest {
    static constexpr const char* kEvent = "PLAY_GAME";
    int32_t maxSeat = 0;
    int32_t boot = 0;
    std::string gameType;  // "diceLess" asks for a dice-less table; empty: the key is not sent
    bool quick = false;    // a quick table (sent as "quick": true, after the other keys)
};

struct CreatePrivateTableRequest {
    static constexpr const char* kEvent = "CPT";
    std::string code;
    int32_t maxSeat = 0;
    std::string userId;  // "uid"
    bool quick = false;
};

struct JoinPrivateTableRequest {
    static constexpr const char* kEvent = "JFPT";
    std::string code;    // in upper case
    std::string userId;  // "uid"
};

struct RollRequest {
    static constexpr const char* kEvent = "RC";
    int32_t si = 0;
    std::string tbid;
    std::string rollType;  // "normal", "evenRoll", "oddRoll", "highRoll", "lowRoll"
};

// An element of a move's "kill": a token the move lands on.
struct CaptureRecord {
    int32_t osi = 0;       // its seat
    int32_t okukari = 0;   // the token, 0-based
    int32_t movestep = 0;  // its path step - 1
};

struct MoveRequest {
    static constexpr const char* kEvent = "MUK";
    bool canKill = false;  // "wk"
    int32_t diceValue = 0;
    int32_t token = 0;  // "kukari", 0-based
    // The move's captures: sent as "kill" (and the keys then come "wk", "kukari", "diceValue").
    std::optional<std::vector<CaptureRecord>> kills;
};

struct LeaveRequest {
    static constexpr const char* kEvent = "LT";
    std::string userId;  // "uid"
};

struct SeedHashRequest {
    static constexpr const char* kEvent = "DSH";
    std::string tbid;
    std::string hash;
};

struct SeedRevealRequest {
    static constexpr const char* kEvent = "DSR";
    std::string tbid;
    std::string seed;
};

struct ProfileRequest {
    static constexpr const char* kEvent = "MP";
    std::string userId;  // "_id"
};

struct BootListRequest {
    static constexpr const char* kEvent = "GETBOOT";
    std::string userId;  // "_id"
};

struct ReferralCodeRequest {
    static constexpr const char* kEvent = "GRC";
    std::string userId;  // "_id"
};

struct PowerListRequest {
    static constexpr const char* kEvent = "INAPPPOWERLIST";
    std::string userId;  // "_id"
};

// "COINSUPDATE": coins for a store purchase ("iap", with its receipt) or for watched adverts
// ("ads", with their reward tokens).
struct CoinsUpdateRequest {
    static constexpr const char* kEvent = "COINSUPDATE";
    std::string type;
    std::optional<std::string> receipt;
    std::optional<std::string> purchaseId;
    std::optional<std::vector<std::string>> tokens;
};

struct PurchasePowerRequest {
    static constexpr const char* kEvent = "PURCHASEPOWER";
    std::string packId;  // "packid"
    std::string userId;  // "uid"
};

using ClientRequest =
    std::variant<SignUpRequest, GoogleSignUpRequest, NonceRequest, RejoinRequest, PlayGameRequest,
                 CreatePrivateTableRequest, JoinPrivateTableRequest, RollRequest, MoveRequest,
                 LeaveRequest, SeedHashRequest, SeedRevealRequest, ProfileRequest, BootListRequest,
                 ReferralCodeRequest, PowerListRequest, CoinsUpdateRequest, PurchasePowerRequest,
                 ChatRequest, PlayAgainRequest, StatsRequest, LeaderboardRequest,
                 DailyRewardRequest, DailyClaimRequest, EditProfileRequest>;

// The request's event name.
const char* EventOf(const ClientRequest& request);

}  // namespace client::messages
