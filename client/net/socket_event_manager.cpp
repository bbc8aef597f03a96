#include "client/net/socket_event_manager.h"

#include <algorithm>
#include <cctype>
#include <charconv>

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
void AddAccountToken(Json& d) {
    if (d["_id"].get<std::string>().empty()) return;
    const std::string token = Stored("UAT");
    if (!token.empty()) d["at"] = token;
}

// A game request's added key: this client commits to its dice seed once the table has shown its
// own commitment ("DSH"), and reveals it once every seat's commitment is shown ("DSR").
void AddDiceProtocol(Json& d) {
    d["diceProtocol"] = 2;
}

Json Envelope(const std::string& en, Json data) {
    Json e = Json::object();
    e["en"] = en;
    e["data"] = std::move(data);
    return e;
}

// The device keys both sign-up requests begin with.
Json SignUpHead(const SocketEventManager& m) {
    Json d = Json::object();
    d["det"] = DeviceTyp();
    d["DeviceId"] = GS::Inst ? GS::Inst->DEVICE_ID : std::string();
    d["ip"] = m.IpAddress;
    d["os"] = m.OSInfo;
    d["av"] = AppVersion();
    d["dc"] = m.DVCInfo;
    d["nwt"] = "";
    d["SerialNumber"] = "";
    return d;
}

}  // namespace

void SocketEventManager::Awake() {
    if (!engine::KeepFirstInstance(Inst, this)) return;
    DVCInfo = engine::platform::DeviceModel() + " " + DeviceKind();
    OSInfo = engine::platform::OperatingSystem();
    IpAddress = IPManager::GetIP(ADDRESSFAM::IPv4);
}

void SocketEventManager::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

Json SocketEventManager::SignUp(const std::string& referCode, const std::string& userId,
                                const std::string& pass, const std::string& type,
                                const std::string& mobileNo, const std::string& mailId,
                                const std::string& loginType, bool /*from_Upload*/) const {
    Json d = SignUpHead(*this);
    d["un"] = "";
    d["_id"] = userId;
    d["pp"] = "";
    d["iv"] = "";
    d["fid"] = Stored("FID");
    d["from_upload"] = false;
    d["gid"] = Stored("GID");
    d["oft"] = "";
    d["password"] = pass;
    d["type"] = type;
    d["ue"] = mailId;
    d["mobile_no"] = mobileNo;
    d["ult"] = loginType;
    d["rfc"] = referCode;
    d["tb_id"] = LastTableId();
    d["isKill"] = IsKill();
    AddAccountToken(d);
    return Envelope("SP", std::move(d));
}

Json SocketEventManager::GoogleSignUp(const std::string& AT, const std::string& userId,
                                      const std::string& googleId, const std::string& mailId,
                                      const std::string& loginType, const std::string& UserName,
                                      const std::string& pp) const {
    Json d = SignUpHead(*this);
    d["un"] = UserName;
    d["_id"] = userId;
    d["pp"] = pp;
    d["iv"] = "";
    d["from_upload"] = false;
    d["gid"] = googleId;
    d["oft"] = AT;
    d["type"] = "";
    d["ue"] = mailId;
    d["mobile_no"] = "";
    d["ult"] = loginType;
    d["rfc"] = "";
    d["isKill"] = IsKill();
    d["tb_id"] = LastTableId();
    AddAccountToken(d);
    return Envelope("SP", std::move(d));
}

Json SocketEventManager::SEND_RJT_DATA(const std::string& ID, const std::string& /*GameType*/,
                                       bool fromPlay) const {
    Json d = Json::object();
    d["_id"] = ID;
    d["gameType"] = GS::GameTypeWireName(GS::Inst ? GS::Inst->gameType : GS::GameType::ONLINE);
    d["fromPlay"] = fromPlay;
    return Envelope("RJT", std::move(d));
}

Json SocketEventManager::PLAY_GAME(int maxSeat, int bootValue, const std::string& gameType) const {
    Json d = Json::object();
    d["maxSeat"] = maxSeat;
    d["boot"] = bootValue;
    if (!gameType.empty()) d["gameType"] = gameType;
    AddDiceProtocol(d);
    return Envelope("PLAY_GAME", std::move(d));
}

Json SocketEventManager::Send_RC(const std::string& rollDiceType) const {
    // On a partner's turn left to us the roll is made for the partner's seat.
    int si = User().Player_Seat;
    if (GS::Inst && GS::Inst->Partner_Left && !GS::Inst->UserTurn) si = GS::Inst->PartnerIndex();
    Json d = Json::object();
    d["si"] = si;
    d["tbid"] = User().Current_Table_ID;
    d["rollType"] = rollDiceType;
    return Envelope("RC", std::move(d));
}

Json SocketEventManager::SEND_DSH(const std::string& tableId, const std::string& hash) const {
    Json d = Json::object();
    d["tbid"] = tableId;
    d["hash"] = hash;
    return Envelope("DSH", std::move(d));
}

Json SocketEventManager::SEND_DSR(const std::string& tableId, const std::string& seed) const {
    Json d = Json::object();
    d["tbid"] = tableId;
    d["seed"] = seed;
    return Envelope("DSR", std::move(d));
}

Json SocketEventManager::SEND_MUK(int tokenIndex, bool CanKIll) const {
    Json d = Json::object();
    d["wk"] = CanKIll;
    d["diceValue"] = link::DiceNumber();
    d["kukari"] = tokenIndex - 1;
    return Envelope("MUK", std::move(d));
}

Json SocketEventManager::SEND_MUK_WITH_KILL(int tokenIndex, bool CanKIll,
                                            const Json& KillAlldata) const {
    Json d = Json::object();
    d["wk"] = CanKIll;
    d["kukari"] = tokenIndex - 1;
    d["diceValue"] = link::DiceNumber();
    d["kill"] = KillAlldata;
    return Envelope("MUK", std::move(d));
}

Json SocketEventManager::SEND_LT_DATA() const {
    Json d = Json::object();
    d["uid"] = UserId();
    return Envelope("LT", std::move(d));
}

Json SocketEventManager::GETNONCE() const {
    return Envelope("GETNONCE", Json::object());
}

Json SocketEventManager::SEND_MP_DATA() const {
    Json d = Json::object();
    d["_id"] = UserId();
    return Envelope("MP", std::move(d));
}

Json SocketEventManager::SEND_CPT_DATA(int /*bootAmount*/, const std::string& codeValue,
                                       int maxPlayer) const {
    Json d = Json::object();
    d["bv"] = 10;
    d["code"] = codeValue;
    d["maxSeat"] = maxPlayer;
    d["uid"] = UserId();
    AddDiceProtocol(d);
    return Envelope("CPT", std::move(d));
}

Json SocketEventManager::SEND_JFPT_DATA(const std::string& roomCode) const {
    std::string code = roomCode;
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    Json d = Json::object();
    d["code"] = code;
    d["uid"] = UserId();
    AddDiceProtocol(d);
    return Envelope("JFPT", std::move(d));
}

Json SocketEventManager::EmptyEvent(const std::string& EventName) const {
    Json d = Json::object();
    d["_id"] = UserId();
    return Envelope(EventName, std::move(d));
}

Json SocketEventManager::SEND_COINSUPDATE(const std::string& type) const {
    Json d = Json::object();
    d["type"] = type;
    return Envelope("COINSUPDATE", std::move(d));
}

Json SocketEventManager::SEND_PURCHASEPOWER(const std::string& packId) const {
    Json d = Json::object();
    d["packid"] = packId;
    d["uid"] = UserId();
    return Envelope("PURCHASEPOWER", std::move(d));
}

SocketEventManager* CreateSocketEventManager(engine::World& world) {
    if (SocketEventManager::Inst) return SocketEventManager::Inst;
    engine::Node* node = world.persistentRoot().AddChild("SocketEventManager");
    node->DontDestroyOnLoad();
    return node->AddComponent<SocketEventManager>();
}

}  // namespace client
