#pragma once

// A world with the global state, the request builder and the lobby screen loaded; requests sent
// are read back from the log's traffic lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/core/gs.h"
#include "client/core/platform_calls.h"
#include "client/core/startup_settings.h"
#include "client/lobby/dashboard_controller.h"
#include "client/lobby/lobby_screens.h"
#include "client/lobby/play_online_controller.h"
#include "client/lobby/play_with_friends_controller.h"
#include "client/lobby/profile_controller.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/socket_event_manager.h"
#include "client/net/socket_event_receiver.h"
#include "engine/android_platform_classes.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

class LobbyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        dir_ = std::filesystem::temp_directory_path() /
               ("lobby_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
        engine::Settings::SetCurrent(settings_.get());
        engine::android::RegisterPlatformClasses();
        client::platform::RegisterPluginStandIns();
        client::CreateGlobalState(world);
        client::CreateSocketEventManager(world);
        // Never started: SendData logs each request and cannot emit it.
        client::CreateSocketConnection(world);
        client::CreateSocketEventReceiver(world);
        client::GS::Inst->userinfo.ID = "u1";
        client::GS::Inst->userinfo.Name = "Asha";
        client::GS::Inst->userinfo.Chips = 1500;
        client::DashBoardController::deepLinkHandled = true;  // no link in these runs
        client::RegisterLobbyScreens(world);
        LoadLobby();
    }
    void LoadLobby() {
        world.LoadScreenNow("Dashboard");
        Steps(2);
        since_ = engine::log::NextSeq();
    }
    void TearDown() override {
        client::SetStartupSettings({});
        engine::Settings::SetCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void Steps(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) world.Step(dt);
    }
    engine::Node* At(const std::string& path) {
        engine::Node* n = world.FindPath(path);
        EXPECT_NE(n, nullptr) << path;
        return n;
    }
    // Taps a button as a player would; false when it cannot be pressed.
    bool Tap(const std::string& path) {
        engine::Node* n = At(path);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->Click();
    }
    // The JSON texts of the requests sent since the last call.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        const std::string tag = "Send : </color>";
        for (const auto& line : engine::log::Since(since_)) {
            size_t at = line.text.find(tag);
            if (at == std::string::npos) continue;
            std::string json = line.text.substr(at + tag.size());
            if (size_t end = json.find("<color"); end != std::string::npos) json.resize(end);
            out.push_back(json);
        }
        since_ = engine::log::NextSeq();
        return out;
    }
    // A server message through the dispatcher, as the connection hands it over.
    void Receive(const std::string& en, const nlohmann::ordered_json& data) {
        client::SocketEventReceiver::Inst->ReceiveData({{"en", en}, {"data", data}});
    }
    static std::string Text(engine::Node* n) {
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }

    engine::World world;
    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    uint64_t since_ = 0;
};
