/*
 * Builds the request records the client sends to the server; it returns them and sends nothing
 * itself. Values come from the caller, from the GS state, from the stored settings and from the
 * device facts that Awake collects once. The helpers at the top replace a missing GS, settings
 * store or config with empty values, so most builders work before those exist.
 * CreateSocketEventManager supplies the single instance, on a node that outlives screen changes.
 */
#include "client/net/socket_event_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/net/ip_manager.h"
#include "client/net/other_areas.h"
#include "engine/node.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

SocketEventManager* SocketEventManager::Inst = nullptr;

namespace {

const GS::UserData& User() {
    static const GS::UserData none{};
    return GS::Inst ? GS::Inst->userinfo : none;
}

const std::string& UserId() {
    return User().ID;
}

std::string LastTableId() {
    return GS::Inst ? GS::Inst->gameinfo.tabelId : std::string();
}

std::string Stored(const char* key) {
    auto* prefs = engine::Settings::Current();
    return prefs ? prefs->GetString(key, "") : std::string();
}

// The previous run ended in the background on the lobby unless "KILL" says "false".
bool IsKill() {
    // A key that was never stored reads as "" and therefore counts as true.
    return Stored("KILL") != "false";
}

std::string DeviceTyp() {
    return Config_Server::Inst ? Config_Server::Inst->deviceTyp : std::string();
}

// The app's version as the shortest decimal that reads back as the same single-precision number:
// 1.12f goes out as 1.12, not as its double value 1.1200000047683716.
double AppVersion() {
    const float v = Config_Server::Inst ? Config_Server::Inst->Version : 0.0f;
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    // The widened float stays as the result if the conversion to text fails.
    double shortest = v;
    if (ec == std::errc()) std::from_chars(text, end, shortest);
    return shortest;
}

// The engine's name for the kind of device.
const char* DeviceKind() {
#if defined(__ANDROID__)
    return "Handheld";
#else
    return "Desktop";
#endif
}

// The account token the server issued, sent after the other keys whenever an account is named;
// a server that does not know it ignores it.
std::optional<std::string> AccountToken(const std::string& userId) {
    // No token goes out without a user id, even if one is stored; nullopt tells "no token" apart
    // from an empty one.
    if (userId.empty()) return std::nullopt;
    const std::string token = Stored("UAT");
    if (token.empty()) return std::nullopt;
    return token;
}

// The device keys both sign-up requests begin with.
messages::DeviceFacts Device(const SocketEventManager& m) {
    // The ip, os and dc values are the ones Awake stored, so Awake has to run before a sign-up
    // request is built.
    messages::DeviceFacts f;
    f.det = DeviceTyp();
    f.deviceId = GS::Inst ? GS::Inst->DEVICE_ID : std::string();
    f.ip = m.IpAddress;
    f.os = m.OSInfo;
    f.av = AppVersion();
    f.dc = m.DVCInfo;
    return f;
}

}  // namespace

void SocketEventManager::Awake() {
    // An instance that is not kept leaves here, before it collects any device facts.
    if (!engine::KeepFirstInstance(Inst, this)) return;
    // The model and the kind are joined by a space, so on Android the text ends in " Handheld".
    DVCInfo = engine::platform::DeviceModel() + " " + DeviceKind();
    OSInfo = engine::platform::OperatingSystem();
    IpAddress = IPManager::GetIP(ADDRESSFAM::IPv4);
}

void SocketEventManager::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// The parameters are nearly all strings, so two swapped arguments still compile: mobileNo comes
// before mailId here. The account token is looked up only when userId is not empty.
messages::SignUpRequest SocketEventManager::SignUp(
    const std::string& referCode, const std::string& userId, const std::string& pass,
    const std::string& type, const std::string& mobileNo, const std::string& mailId,
    const std::string& loginType, bool /*from_Upload*/) const {
    messages::SignUpRequest r;
    r.device = Device(*this);
    r.userId = userId;
    r.fid = Stored("FID");
    r.gid = Stored("GID");
    r.password = pass;
    r.type = type;
    r.mail = mailId;
    r.mobileNo = mobileNo;
    r.loginType = loginType;
    r.referCode = referCode;
    r.lastTableId = LastTableId();
    r.isKill = IsKill();
    r.accountToken = AccountToken(userId);
    return r;
}

messages::GoogleSignUpRequest SocketEventManager::GoogleSignUp(
    const std::string& AT, const std::string& userId, const std::string& googleId,
    const std::string& mailId, const std::string& loginType, const std::string& UserName,
    const std::string& pp) const {
    // The first argument, AT, is sent as the identity token. Unlike SignUp, this request takes a
    // name and a picture from the caller and sets no stored FID or GID.
    messages::GoogleSignUpRequest r;
    r.device = Device(*this);
    r.userName = UserName;
    r.userId = userId;
    r.picture = pp;
    r.googleId = googleId;
    r.identityToken = AT;
    r.mail = mailId;
    r.loginType = loginType;
    r.isKill = IsKill();
    r.lastTableId = LastTableId();
    r.accountToken = AccountToken(userId);
    return r;
}

messages::RejoinRequest SocketEventManager::SEND_RJT_DATA(const std::string& ID,
                                                          const std::string& /*GameType*/,
                                                          bool fromPlay) const {
    // The mode sent is the one GS holds now, or ONLINE without a GS; the caller's game type has no
    // effect.
    return {ID, GS::GameTypeWireName(GS::Inst ? GS::Inst->gameType : GS::GameType::ONLINE),
            fromPlay};
}

messages::PlayGameRequest SocketEventManager::PLAY_GAME(int maxSeat, int bootValue,
                                                        const std::string& gameType) const {
    return {maxSeat, bootValue, gameType};
}

messages::RollRequest SocketEventManager::Send_RC(const std::string& rollDiceType) const {
    // On a partner's turn left to us the roll is made for the partner's seat.
    int si = User().Player_Seat;
    // Both conditions are needed: with Partner_Left set but UserTurn true, the roll is still made
    // for the player's own seat.
    if (GS::Inst && GS::Inst->Partner_Left && !GS::Inst->UserTurn) si = GS::Inst->PartnerIndex();
    return {si, User().Current_Table_ID, rollDiceType};
}

messages::SeedHashRequest SocketEventManager::SEND_DSH(const std::string& tableId,
                                                       const std::string& hash) const {
    return {tableId, hash};
}

messages::SeedRevealRequest SocketEventManager::SEND_DSR(const std::string& tableId,
                                                         const std::string& seed) const {
    return {tableId, seed};
}

messages::MoveRequest SocketEventManager::SEND_MUK(int tokenIndex, bool CanKIll, int dice) const {
    // Callers count tokens from 1 and the request from 0, so token 1 goes out as 0 and token 4 as
    // 3. The nullopt says that no capture list is given, which differs from an empty list.
    return {CanKIll, dice, tokenIndex - 1, std::nullopt};
}

messages::MoveRequest SocketEventManager::SEND_MUK_WITH_KILL(
    int tokenIndex, bool CanKIll, const std::vector<messages::CaptureRecord>& KillAlldata,
    int dice) const {
    // Same index shift as in SEND_MUK; the capture list is passed on even when it is empty.
    return {CanKIll, dice, tokenIndex - 1, KillAlldata};
}

messages::LeaveRequest SocketEventManager::SEND_LT_DATA() const {
    return {UserId()};
}

messages::NonceRequest SocketEventManager::GETNONCE() const {
    return {};
}

messages::ProfileRequest SocketEventManager::SEND_MP_DATA() const {
    return {UserId()};
}

messages::CreatePrivateTableRequest SocketEventManager::SEND_CPT_DATA(int /*bootAmount*/,
                                                                      const std::string& codeValue,
                                                                      int maxPlayer) const {
    // The boot amount is not part of this request; only the code, the player count and the user id
    // go out.
    return {codeValue, maxPlayer, UserId()};
}

messages::JoinPrivateTableRequest SocketEventManager::SEND_JFPT_DATA(
    const std::string& roomCode) const {
    std::string code = roomCode;
    // Room codes go out in upper case, so "ab12c" becomes "AB12C". The lambda takes unsigned char
    // because toupper is undefined for negative char values.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return {code, UserId()};
}

messages::ClientRequest SocketEventManager::EmptyEvent(const std::string& EventName) const {
    // Picks the record type by event name, for requests that hold nothing but the user id. A new
    // request of that kind needs its own branch here, or the call ends in the throw below.
    if (EventName == messages::BootListRequest::kEvent) return messages::BootListRequest{UserId()};
    if (EventName == messages::ReferralCodeRequest::kEvent)
        return messages::ReferralCodeRequest{UserId()};
    if (EventName == messages::PowerListRequest::kEvent)
        return messages::PowerListRequest{UserId()};
    throw std::invalid_argument("no request \"" + EventName + "\" carries the user id alone");
}

messages::CoinsUpdateRequest SocketEventManager::SEND_COINSUPDATE(const std::string& type) const {
    // Only the type is set; the record's other fields keep their defaults.
    messages::CoinsUpdateRequest r;
    r.type = type;
    return r;
}

messages::PurchasePowerRequest SocketEventManager::SEND_PURCHASEPOWER(
    const std::string& packId) const {
    return {packId, UserId()};
}

SocketEventManager* CreateSocketEventManager(engine::World& world) {
    // Calling this again is harmless: the existing instance is returned and no second node is
    // made.
    if (SocketEventManager::Inst) return SocketEventManager::Inst;
    engine::Node* node = world.persistentRoot().AddChild("SocketEventManager");
    node->DontDestroyOnLoad();
    return node->AddComponent<SocketEventManager>();
}

}  // namespace client
