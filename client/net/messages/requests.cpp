/*
 * Turns a ClientRequest into the JSON sent to the server. Encode visits the variant, overload
 * resolution picks the Data function for the record's type, and Envelope joins its result to that
 * type's kEvent. The assignments in each Data follow the key order the server expects, so they
 * should not be rearranged. Small helpers hold the parts that several requests share.
 */
#include "client/net/messages/requests.h"

#include <type_traits>

#include "client/net/messages/encode.h"

namespace client::messages {

namespace {

Json Envelope(const char* en, Json data) {
    Json e = Json::object();
    e["en"] = en;
    e["data"] = std::move(data);
    return e;
}

// The last two keys are sent empty in both sign-ups; DeviceFacts has no field for them.
Json DeviceHead(const DeviceFacts& f) {
    Json d = Json::object();
    d["det"] = f.det;
    d["DeviceId"] = f.deviceId;
    d["ip"] = f.ip;
    d["os"] = f.os;
    d["av"] = f.av;
    d["dc"] = f.dc;
    d["nwt"] = "";
    d["SerialNumber"] = "";
    return d;
}

// Called last by both sign-ups so that "at" follows the other keys; without a token the key is
// absent, not empty.
void AddToken(Json& d, const std::optional<std::string>& token) {
    if (token) d["at"] = *token;
}

// Keys that the Google sign-up fills from its record, such as "un", "pp" and "oft", go out as
// empty strings here.
Json Data(const SignUpRequest& r) {
    Json d = DeviceHead(r.device);
    d["un"] = "";
    d["_id"] = r.userId;
    d["pp"] = "";
    d["iv"] = "";
    d["fid"] = r.fid;
    d["from_upload"] = false;
    d["gid"] = r.gid;
    d["oft"] = "";
    d["password"] = r.password;
    d["type"] = r.type;
    d["ue"] = r.mail;
    d["mobile_no"] = r.mobileNo;
    d["ult"] = r.loginType;
    d["rfc"] = r.referCode;
    d["tb_id"] = r.lastTableId;
    d["isKill"] = r.isKill;
    AddToken(d, r.accountToken);
    return d;
}

// Shares the "SP" event with the other sign-up but carries no "fid" or "password"; "type",
// "mobile_no" and "rfc" are sent empty.
Json Data(const GoogleSignUpRequest& r) {
    Json d = DeviceHead(r.device);
    d["un"] = r.userName;
    d["_id"] = r.userId;
    d["pp"] = r.picture;
    d["iv"] = "";
    d["from_upload"] = false;
    d["gid"] = r.googleId;
    d["oft"] = r.identityToken;
    d["type"] = "";
    d["ue"] = r.mail;
    d["mobile_no"] = "";
    d["ult"] = r.loginType;
    d["rfc"] = "";
    d["isKill"] = r.isKill;
    d["tb_id"] = r.lastTableId;
    AddToken(d, r.accountToken);
    return d;
}

Json Data(const NonceRequest&) {
    return Json::object();
}

Json Data(const RejoinRequest& r) {
    Json d = Json::object();
    d["_id"] = r.userId;
    d["gameType"] = r.gameType;
    d["fromPlay"] = r.fromPlay;
    return d;
}

// The game requests' added key: the dice seed is committed ("DSH") and revealed ("DSR") later.
void AddDiceProtocol(Json& d) {
    d["diceProtocol"] = 2;
}

// A quick table is asked for with an added key; a normal one sends none, as before.
void AddQuick(Json& d, bool quick) {
    if (quick) d["quick"] = true;
}

// Four seats, boot 100, no game type and quick set give
// {"maxSeat":4,"boot":100,"diceProtocol":2,"quick":true}.
Json Data(const PlayGameRequest& r) {
    Json d = Json::object();
    d["maxSeat"] = r.maxSeat;
    d["boot"] = r.boot;
    if (!r.gameType.empty()) d["gameType"] = r.gameType;
    AddDiceProtocol(d);
    AddQuick(d, r.quick);
    return d;
}

Json Data(const CreatePrivateTableRequest& r) {
    Json d = Json::object();
    d["bv"] = 10;
    d["code"] = r.code;
    d["maxSeat"] = r.maxSeat;
    d["uid"] = r.userId;
    AddDiceProtocol(d);
    AddQuick(d, r.quick);
    return d;
}

Json Data(const JoinPrivateTableRequest& r) {
    Json d = Json::object();
    d["code"] = r.code;
    d["uid"] = r.userId;
    AddDiceProtocol(d);
    return d;
}

Json Data(const RollRequest& r) {
    Json d = Json::object();
    d["si"] = r.si;
    d["tbid"] = r.tbid;
    d["rollType"] = r.rollType;
    return d;
}

// Both branches send the same token and dice value, but in opposite order. The test is whether a
// list was set, so an empty one still sends "kill": [] in the first order.
Json Data(const MoveRequest& r) {
    Json d = Json::object();
    d["wk"] = r.canKill;
    if (r.kills) {
        d["kukari"] = r.token;
        d["diceValue"] = r.diceValue;
        d["kill"] = EncodeCaptures(*r.kills);
    } else {
        d["diceValue"] = r.diceValue;
        d["kukari"] = r.token;
    }
    return d;
}

Json Data(const LeaveRequest& r) {
    Json d = Json::object();
    d["uid"] = r.userId;
    return d;
}

Json Data(const SeedHashRequest& r) {
    Json d = Json::object();
    d["tbid"] = r.tbid;
    d["hash"] = r.hash;
    return d;
}

Json Data(const SeedRevealRequest& r) {
    Json d = Json::object();
    d["tbid"] = r.tbid;
    d["seed"] = r.seed;
    return d;
}

// For requests whose only key is the user's "_id"; leaving a table and buying powers send "uid"
// instead.
Json UserOnly(const std::string& id) {
    Json d = Json::object();
    d["_id"] = id;
    return d;
}

Json Data(const ProfileRequest& r) {
    return UserOnly(r.userId);
}
Json Data(const BootListRequest& r) {
    return UserOnly(r.userId);
}
Json Data(const ReferralCodeRequest& r) {
    return UserOnly(r.userId);
}
Json Data(const PowerListRequest& r) {
    return UserOnly(r.userId);
}

Json Data(const CoinsUpdateRequest& r) {
    Json d = Json::object();
    d["type"] = r.type;
    // Each optional key is sent on its own, whatever "type" says; keeping them consistent is up to
    // the caller.
    if (r.receipt) d["receipt"] = *r.receipt;
    if (r.purchaseId) d["purchaseId"] = *r.purchaseId;
    if (r.tokens) d["tokens"] = *r.tokens;
    return d;
}

Json Data(const PurchasePowerRequest& r) {
    Json d = Json::object();
    d["packid"] = r.packId;
    d["uid"] = r.userId;
    return d;
}

Json Data(const ChatRequest& r) {
    Json d = Json::object();
    d["type"] = ChatKindName(r.kind);
    d["id"] = r.id;
    return d;
}

// The table that follows is a new one: its dice seed goes as at any game request.
Json Data(const PlayAgainRequest& r) {
    Json d = Json::object();
    d["tbid"] = r.tbid;
    // Tests whether an answer was set, not what it is: no answer sends no key.
    if (r.yes) d["yes"] = *r.yes;
    AddDiceProtocol(d);
    return d;
}

// The added requests without keys.
template <typename R>
requires std::is_same_v<R, StatsRequest> || std::is_same_v<R, LeaderboardRequest> ||
    std::is_same_v<R, DailyRewardRequest> || std::is_same_v<R, DailyClaimRequest>
        Json Data(const R&) {
    // The constraint lists its types by name, so a new request without keys must be added there or
    // given its own overload, else Encode does not compile.
    return Json::object();
}

Json Data(const EditProfileRequest& r) {
    Json d = Json::object();
    if (r.un) d["un"] = *r.un;
    if (r.av) d["av"] = *r.av;
    return d;
}

}  // namespace

// Both sign-up records give "SP", so the name alone does not tell which record it came from.
const char* EventOf(const ClientRequest& request) {
    return std::visit([](const auto& r) { return std::decay_t<decltype(r)>::kEvent; }, request);
}

Json Encode(const ClientRequest& request) {
    return std::visit(
        [](const auto& r) { return Envelope(std::decay_t<decltype(r)>::kEvent, Data(r)); },
        request);
}

// Keeps the captures' order and gives [] for none. movestep goes out unchanged: the record already
// holds the path step less one, so step 12 is stored and sent as 11.
Json EncodeCaptures(const std::vector<CaptureRecord>& kills) {
    Json list = Json::array();
    for (const CaptureRecord& k : kills) {
        Json entry = Json::object();
        entry["osi"] = k.osi;
        entry["okukari"] = k.okukari;
        entry["movestep"] = k.movestep;
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace client::messages
