#pragma once

// A small client for tests: stored settings in a temporary folder, a world with the screens the
// dispatcher switches between, the global state, the configuration (its fetch not started), the
// connection (never started: SendData logs the request and cannot emit it), the request builder
// and the dispatcher. Requests are read back from the traffic log.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/server_value.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/socket_event_manager.h"
#include "client/net/socket_event_receiver.h"
#include "client/table/table_routes.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client::test {

class ClientFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() /
               ("ludo-client-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
        engine::Settings::SetCurrent(settings_.get());
        settings_->SetString("DeviceUniqueIdentifier", "device-1");
        world_ = std::make_unique<engine::World>();
        for (const char* s : {"SplashScreen", "Login", "Dashboard", "LudoPlay", "LudoPlayDiceLess"})
            world_->RegisterScreen(s, [](engine::Node&) {});
        world_->LoadScreenNow("SplashScreen");
        gs = CreateGlobalState(*world_);
        engine::Node* cfgNode = world_->persistentRoot().AddChild("Config_Server");
        config = cfgNode->AddComponent<Config_Server>();
        config->SetEnabled(false);  // no configuration fetch in these tests
        config->Version = 1.0f;
        engine::Node* overlay = world_->persistentRoot().AddChild("Loading");
        overlay->AddChild("LoaderImage");
        overlay->AddChild("Text")->AddComponent<engine::Text>();
        loading = overlay->AddComponent<LudoLoading>();
        loading->CloseLoadingScreen();
        connection = CreateSocketConnection(*world_);
        sem = CreateSocketEventManager(*world_);
        sem->DVCInfo = "Pixel 7 Handheld";
        sem->OSInfo = "Android OS 14";
        sem->IpAddress = "192.168.1.20";
        receiver = CreateSocketEventReceiver(*world_);
        RegisterTableRoutes();  // the table's handlers, as the table's start-up registers them
        since_ = engine::log::NextSeq();
    }

    void TearDown() override {
        world_.reset();
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    engine::World& world() { return *world_; }
    engine::Settings& prefs() { return *settings_; }

    void Step(int frames = 1, double dt = 1.0 / 60) {
        for (int i = 0; i < frames; ++i) world_->Step(dt);
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }

    // The server's message, as the connection hands it to the dispatcher.
    void Receive(const std::string& envelopeText) {
        receiver->ReceiveData(Json::parse(envelopeText));
    }

    // The requests sent since the fixture was set up (or since the last Clear), oldest first.
    std::vector<Json> Sent() const {
        static const std::string head = "<color=blue>Send : </color>";
        static const std::string tail = "<color=blue> event Name: </color>";
        std::vector<Json> out;
        for (const auto& line : engine::log::Since(since_)) {
            auto a = line.text.find(head);
            auto b = line.text.rfind(tail);
            if (a == std::string::npos || b == std::string::npos) continue;
            out.push_back(Json::parse(line.text.substr(a + head.size(), b - a - head.size())));
        }
        return out;
    }
    std::vector<std::string> SentNames() const {
        std::vector<std::string> names;
        for (const Json& r : Sent()) names.push_back(r["en"].get<std::string>());
        return names;
    }
    void ClearSent() { since_ = engine::log::NextSeq(); }
    bool Logged(const std::string& fragment) const {
        return engine::log::Contains(fragment, since_);
    }

    GS* gs = nullptr;
    Config_Server* config = nullptr;
    LudoLoading* loading = nullptr;
    DEDORSocketConnection* connection = nullptr;
    SocketEventManager* sem = nullptr;
    SocketEventReceiver* receiver = nullptr;

  private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::World> world_;
    uint64_t since_ = 0;
};

}  // namespace client::test
