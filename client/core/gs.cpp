/*
 * Holds the life of the client's single global state and the small lookups made on it.
 * CreateGlobalState hangs the component under the world's persistent root, and Awake publishes it
 * through Inst, resets the player's records and sets up the on-device stores when a data folder is
 * configured. Update then runs per frame and retries finished games that are still waiting to be
 * written. The seat lookups depend on Player_Seat and, at a local table, on localSeats.
 */
#include "client/core/gs.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "client/core/platform_calls.h"
#include "client/core/startup_settings.h"
#include "engine/android_bridge.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

GS* GS::Inst = nullptr;

void GS::Awake() {
    Inst = this;
    platform::SetNeverSleep(false);
    platform::SetRunInBackground(false);
    DEVICE_ID = platform::DeviceUniqueIdentifier();
    userinfo = UserData{};
    gameinfo = GameData{};
    bootData = BootData{};
    userWithdrawal = UserWithdrawal{};
    // Must follow the reset of userinfo above, whose default seat 0 is a real seat. With -1,
    // PlaysSeatHere matches no seat from 0 to 3 online and PartnerIndex returns -1.
    userinfo.Player_Seat = -1;
    // The records of online games' dice live beside the stored settings.
    if (const std::string& data = CurrentStartupSettings().dataDir; !data.empty()) {
        diceLedger.SetStore(std::make_shared<DiceRecordStore>(data + "/dice-records"));
        history = std::make_shared<GameHistory>(data + "/game-history");
    }
    if (auto* prefs = engine::Settings::Current()) {
        // Defaults are written only for absent keys, so values stored by an earlier run survive a
        // restart.
        if (!prefs->HasKey("KILL")) prefs->SetString("KILL", "false");
        if (!prefs->HasKey("CoupenCode")) prefs->SetString("CoupenCode", "");
        if (!prefs->HasKey("CO_Code")) prefs->SetString("CO_Code", "");
    } else {
        engine::log::Error("GS : no stored settings open");
    }
}

void GS::Update() {
    platform::SetTargetFrameRate(60);
    // A finished game that could not be written yet is written again after its pause.
    if (history && history->waiting() > 0) {
        using namespace std::chrono;
        history->Retry(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    }
}

void GS::OnDestroy() {
    // Clears the pointer only if it still names this object, so destroying an older instance
    // cannot unpublish a newer one.
    if (Inst == this) Inst = nullptr;
}

bool GS::PlaysSeatHere(int32_t si) const {
    if (!localTable) return si == userinfo.Player_Seat;
    // Player_Seat is ignored at a local table: with localSeats {0, 2}, seat 2 is played here and
    // seat 1 is not.
    return std::find(localSeats.begin(), localSeats.end(), si) != localSeats.end();
}

int32_t GS::PartnerIndex() const {
    switch (userinfo.Player_Seat) {
        case 0:
            return 2;
        case 2:
            return 0;
        case 1:
            return 3;
        case 3:
            return 1;
        default:
            return -1;
    }
}

std::string GS::GetDeepLinkData() {
    return engine::android::AsString(engine::android::Bridge::Get().CallStatic(
        "com.qzm.deeplink.DeepLinkHelper", "getDeepLinkData", {}));
}

void GS::onShowToastClicked() {
    showAndroidToast();
}

void GS::showAndroidToast() {
    platform::ShowToast(toastText);
}

const char* GS::GameTypeWireName(GameType t) {
    switch (t) {
        case GameType::ONLINE:
            return "normal";
        case GameType::DICELESS:
            return "diceLess";
        case GameType::PLAYWITHFRIENDS:
            return "private";
    }
    // Reached only when the value is none of the enumerators, such as a bad cast from an integer.
    return "normal";
}

std::optional<GS::GameType> GS::GameTypeFromWireName(const std::string& name) {
    if (name == "normal") return GameType::ONLINE;
    if (name == "diceLess") return GameType::DICELESS;
    if (name == "private") return GameType::PLAYWITHFRIENDS;
    return std::nullopt;
}

const char* GS::GameTypeName(GameType t) {
    switch (t) {
        case GameType::ONLINE:
            return "ONLINE";
        case GameType::DICELESS:
            return "DICELESS";
        case GameType::PLAYWITHFRIENDS:
            return "PLAYWITHFRIENDS";
    }
    return "ONLINE";
}

GS* CreateGlobalState(engine::World& world) {
    // Returning the live instance first avoids a second "GS" node, whose Awake would take over
    // Inst with blank records.
    if (GS::Inst) return GS::Inst;
    engine::Node* node = world.persistentRoot().AddChild("GS");
    return node->AddComponent<GS>();
}

}  // namespace client
