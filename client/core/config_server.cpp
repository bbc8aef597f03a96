/*
 * Brings the client from launch to its first server connection. Awake settles the device type and
 * socket address, Start the app's version, and the routine Start launches then asks for the
 * configuration until a reply is accepted. ApplyConfigReply writes that reply into _serverConfig
 * and the shared GS, and refuses it while no GS exists. The stored values decide what follows:
 * maintenance ends the routine, a newer announced version opens the update popup, otherwise the
 * socket connects. Version decisions use the text of the numbers, which NumberTexts recovers by
 * reading the body a second time.
 */
#include "client/core/config_server.h"

#include <algorithm>
#include <map>
#include <memory>

#include "client/core/gs.h"
#include "client/core/load_asset_bundle.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/core/network_check.h"
#include "client/core/platform_calls.h"
#include "client/core/startup_settings.h"
#include "client/core/version_compare.h"
#include "client/core/version_update.h"
#include "client/net/dedor_socket_connection.h"
#include "client/services/config_http.h"
#include "engine/log.h"
#include "engine/node.h"

#ifndef LUDO_VERSION
#define LUDO_VERSION "1.0"
#endif

namespace client {

Config_Server* Config_Server::Inst = nullptr;

namespace {

// The literal text of every number that is a direct member of the JSON object `body`: the parser
// keeps 1.10 only as the double 1.1. Members inside nested values are not listed.
std::map<std::string, std::string> NumberTexts(const std::string& body) {
    // A SAX handler is given each float's source text, which the parsed document no longer holds.
    // depth counts open objects and arrays, so 1 means directly inside the root. For
    // {"AV":1.10,"x":{"AV":2}} the result is AV with "1.10" alone: the 2 arrives at depth 2 and is
    // dropped.
    struct Reader : nlohmann::json_sax<Json> {
        std::map<std::string, std::string> texts;
        std::string member;
        int depth = 0;
        void Take(const std::string& text) {
            if (depth == 1) texts[member] = text;
        }
        bool null() override { return true; }
        bool boolean(bool) override { return true; }
        // Integers come without their source text, but they have no zeros after a point to lose,
        // so the value's decimal form serves.
        bool number_integer(number_integer_t v) override {
            Take(std::to_string(v));
            return true;
        }
        bool number_unsigned(number_unsigned_t v) override {
            Take(std::to_string(v));
            return true;
        }
        bool number_float(number_float_t, const string_t& text) override {
            Take(text);
            return true;
        }
        bool string(string_t&) override { return true; }
        bool binary(binary_t&) override { return true; }
        bool start_object(std::size_t) override {
            ++depth;
            return true;
        }
        bool key(string_t& k) override {
            if (depth == 1) member = k;
            return true;
        }
        bool end_object() override {
            --depth;
            return true;
        }
        bool start_array(std::size_t) override {
            ++depth;
            return true;
        }
        bool end_array() override {
            --depth;
            return true;
        }
        bool parse_error(std::size_t, const std::string&,
                         const nlohmann::detail::exception&) override {
            return false;
        }
    } reader;
    // The result can be ignored: ApplyConfigReply has already parsed the same body, and a
    // malformed one throws there first.
    Json::sax_parse(body, &reader);
    return reader.texts;
}

}  // namespace

std::string Config_Server::getConfigURL() {
    const StartupSettings& o = CurrentStartupSettings();
    return ConfigBaseUrl(o) + "/ludo/getGameConfig";
}

void Config_Server::Awake() {
    Inst = this;
    // The desktop build plays the Android part: only an iPhone says "ios".
    deviceTyp = "android";
    const StartupSettings& o = CurrentStartupSettings();
    // The connection start appends "socket.io/"; the Socket.IO client adds the engine query.
    ServerUrl = SocketBaseUrl(o);
}

void Config_Server::Start() {
    VersionName = LUDO_VERSION;
    // A version that throws here leaves Version at 0 and start-up goes on; the update check
    // compares VersionName, not this number.
    try {
        Version = static_cast<float>(ParseDouble(VersionName));
    } catch (const std::exception& e) {
        engine::log::Error("app version does not parse: {}", e.what());
    }
    appBundleName = platform::PackageIdentifier();
    _serverConfig = ServerConfig{};
    StartRoutine(CheckHTTPCall());
}

void Config_Server::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

engine::Routine Config_Server::CheckHTTPCall() {
    // Held by the routine across its suspensions, which keeps the raw pointer captured by the
    // awaiter below valid until the wait ends.
    std::shared_ptr<HttpGet> req;
    double retryDelay = kFirstRetryDelay;
    bool noticeShown = false;
    for (;;) {
        while (!NetworkCheck::IsInternetConnection()) co_await engine::RealSeconds(0.1);
        engine::log::Info("Config URL : {}", getConfigURL());
        req = HttpGet::Start(getConfigURL(), configRequestTimeout);
        // A named awaiter with a non-owning capture: GCC 12 may destroy a temporary of a co_await
        // expression twice.
        auto finished = engine::Until([r = req.get()] { return r->done(); });
        co_await finished;
        // An answered request waits for the archive load before its body is read. A reply that is
        // then refused takes the same notice and pause as a failed request, and the next answer
        // asks for the load again.
        if (!req->failed()) {
            if (LoadAssetBundle::Inst)
                co_await LoadAssetBundle::Inst->LoadAsseBundleNew("ludoassetbundle");
            else
                engine::log::Error("LoadAssetBundle not built yet : archive not loaded");
            if (ApplyConfigReply(req->body())) break;
        } else {
            engine::log::Error("Error >>>>>>>>> {}", req->error());
        }
        // A server that is down, silent or answering nonsense is asked again after a pause that
        // grows, not in a tight loop, while the player sees what the app is doing.
        // The player who chose to play offline is not covered with it; the asking goes on.
        if (!(GS::Inst && GS::Inst->offlineMode)) {
            OpenLoadingScreen(kRetryMessage);
            noticeShown = true;
        }
        co_await engine::RealSeconds(retryDelay);
        // Doubled after each wait and capped: the pauses are 1, 2 and 4 seconds, then 5 from there
        // on, since 8 exceeds kMaxRetryDelay.
        retryDelay = std::min(retryDelay * 2, kMaxRetryDelay);
    }
    // Closed only if this routine opened it, so success at the first try leaves a loading screen
    // opened elsewhere alone.
    if (noticeShown) CloseLoadingScreen();
    if (GS::Inst && GS::Inst->mainTenanceMode) {
        if (MaintenanceMode::Inst)
            MaintenanceMode::Inst->receiveMaintenanceModeEvent(true);
        else
            engine::log::Error("MaintenanceMode not built yet");
        co_return;
    }
    CheckVersionUpdate();
}

// A missing GS, or an exception from parsing or converting, becomes false, which makes
// CheckHTTPCall ask again. Fields are assigned as they are read, so a refused reply can leave new
// values beside earlier ones until an accepted reply overwrites them.
bool Config_Server::ApplyConfigReply(const std::string& body) {
    GS* gs = GS::Inst;
    if (!gs) {
        engine::log::Error("Config Data Error !! no global state");
        return false;
    }
    ServerConfig& c = _serverConfig;
    try {
        Json reply = Json::parse(body);
        const std::map<std::string, std::string> numbers = NumberTexts(body);
        // A version's own text: the literal of a bare JSON number, else the value's text.
        auto version = [&](const char* key) {
            ServerFloat(reply, key);  // still a number, or the key's error
            auto it = numbers.find(key);
            // A bare 1.10 is found in numbers as "1.10"; a quoted "1.10" is not listed there, so
            // its text comes from the value itself.
            return it != numbers.end() ? it->second : ServerText(reply, key);
        };
        engine::log::Info("Get all config data --::  {}", reply.dump());
        const Json& pong = ServerField(reply, "PONG_TIMER");
        // Iterating a bare number would yield that one value, and an object its member values, so
        // the shape is checked before the loop.
        if (!pong.is_array()) throw ServerValueError("\"PONG_TIMER\" is not an array");
        // Collected aside and moved in whole: an element that does not convert throws before the
        // list in GS is touched.
        std::vector<int32_t> pongs;
        for (const Json& v : pong) pongs.push_back(ServerInt(v));
        gs->PONG_TIMEINTERVAL = std::move(pongs);
        gs->PING_INTERVAL = ServerInt(reply, "PING_INTERVAL");
        gs->privacyPolicy = ServerText(reply, "PRIVACY_POLICY");
        gs->termsAndConditon = ServerText(reply, "TERMS_AND_CONDITION");
        gs->supportEmail = ServerText(reply, "SUPPORT_MAIL");
        gs->mainTenanceMode = ServerFlag(reply, "MAINTENANCE_MODE");
        gs->showReferEarnBanner = ServerFlag(reply, "SHOWBANNER");
        gs->isShowPlayWithFriendBanner = ServerFlag(reply, "SHOW_PLAYWITHFRD");
        gs->playStoreDownloadLink = ServerText(reply, "PLAYSTORE_APK_LINK");
        c.IN_APP_UPDATE_BUNDLE_NAME = ServerText(reply, "IN_APP_BUNDDLE_NAME");
        c.AppMigration_BUNDLE_UPDATE = ServerFlag(reply, "BUNDDLE_UPDATE");
        c.AppMigration_BUNDLE_NAME = ServerText(reply, "BUNDDLE_NAME");
        // Only this device's version keys are read, so a reply lacking the other platform's keys
        // still passes. CheckVersionUpdate has to choose by the same IsIPhone test, or it would
        // compare a text this reply never set.
        if (IsIPhone()) {
            c.IFDNV = ServerFlag(reply, "IFDNV");
            c.IV = ServerFloat(reply, "IV");
            c.IVText = version("IV");
            c.I_FORCE_UPDATE = ServerFloat(reply, "FORCEUPDATE_IOS");
            c.I_FORCE_UPDATEText = version("FORCEUPDATE_IOS");
        } else {
            c.AFDNV = ServerFlag(reply, "PLAYSTORE_AFDNV");
            c.AV = ServerFloat(reply, "PLAYSTORE_AV");
            c.AVText = version("PLAYSTORE_AV");
            c.A_FORCE_UPDATE = ServerFloat(reply, "PLAYSTORE_FORCEUPDATE_AND");
            c.A_FORCE_UPDATEText = version("PLAYSTORE_FORCEUPDATE_AND");
        }
        c.playStore_InAppUpdate = ServerFlag(reply, "PLAYSTORE_INAPPUPDATE");
        c.playStore_VersionFrom = ServerText(reply, "PLAYSTORE_VERSION_FROM");
        c.playStore_WebRedirectLink = ServerText(reply, "PLAYSTORE_WEB_REDIRECTLINK");
        c.playstore_StoreRedirectLink = ServerText(reply, "PLAYSTORE_STORE_REDIRECT");
        c.PlayStore_AppMigration_InAppUpdate =
            ServerFlag(reply, "PLAYSTORE_APPMIGRATION_INAPPUPDATE");
        c.PlayStore_AppMigration_AppDownloadLink =
            ServerText(reply, "PLAYSTORE_APPMIGRATION_APPDOWNLOADLINK");
        c.PlayStore_AppMigration_VersionFrom =
            ServerText(reply, "PLAYSTORE_APPMIGRATION_VERSIONFROM");
        c.PlayStore_AppMigration_WebRedirectLink =
            ServerText(reply, "PLAYSTORE_APPMIGRATION_WEBREDIRECTLINK");
        c.PlayStore_AppMigration_StoreRedirectLink =
            ServerText(reply, "PLAYSTORE_APPMIGRATION_STOREREDIRECTLINK");
    } catch (const std::exception& e) {
        engine::log::Error("Config Data Error !!");
        engine::log::Error("{}", e.what());
        return false;
    }
    return true;
}

// Compares the dotted texts rather than the floats: as numbers, 1.10 is 1.1 and would rank below
// 1.9. A newer announced version returns before the connection step, so the socket is opened from
// here only when no update is announced.
void Config_Server::CheckVersionUpdate() {
    const ServerConfig& c = _serverConfig;
    const bool iphone = IsIPhone();
    const std::string& announced = iphone ? c.IVText : c.AVText;
    if (IsNewerVersion(announced, VersionName)) {
        if (VersionUpdate::Inst)
            VersionUpdate::Inst->OpenVersionUpdate(
                iphone ? c.IFDNV : c.AFDNV, iphone ? c.I_FORCE_UPDATEText : c.A_FORCE_UPDATEText);
        else
            engine::log::Error("VersionUpdate not built yet");
        return;
    }
    if (DEDORSocketConnection::instance)
        DEDORSocketConnection::instance->Connect();
    else
        engine::log::Error("DEDORSocketConnection not built yet");
}

}  // namespace client
