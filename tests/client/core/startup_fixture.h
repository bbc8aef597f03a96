#pragma once

// A start-up screen in its own world, with stored settings in a temporary folder and the build's
// settings pointing at a local configuration server. Frames are stepped by hand; waits for the
// network step frames until a condition holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "client/core/load_asset_bundle.h"
#include "client/core/platform_state.h"
#include "client/core/splash_screen.h"
#include "client/core/startup_services.h"
#include "client/core/startup_settings.h"
#include "client/net/dedor_socket_connection.h"
#include "common/local_http_server.h"
#include "common/step_until.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/world.h"

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        dir_ = std::filesystem::temp_directory_path() /
               ("startup_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
        engine::Settings::SetCurrent(settings_.get());
        client::LoadAssetBundle::SetReadOnlyDataFolder(dir_.string());
        client::platform::CurrentState() = {};
        client::ResetStartupServicesForTest();
        client::StartupSettings o;
        o.host = "127.0.0.1";
        o.configPort = http_.port();
        o.socketPort = socketPort_;
        o.probeUrl = "http://127.0.0.1:" + std::to_string(http_.port()) + "/probe";
        client::SetStartupSettings(o);
        http_.SetReply("/probe", 200, "ok");
    }
    void TearDown() override {
        world_.reset();
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        client::platform::CurrentState() = {};
        client::LoadAssetBundle::SetReadOnlyDataFolder("");
        std::filesystem::remove_all(dir_);
    }

    // Builds the world and loads the start-up screen.
    void Launch() {
        world_ = std::make_unique<engine::World>();
        client::RegisterStartupScreens(*world_);
        client::RegisterConnection();
        world_->LoadScreenNow("SplashScreen");
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->Step(1.0 / 60);
    }
    // Steps frames until `done` holds (the network answers in real time), at most `seconds`.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
        return testing_frames::StepUntil(*world_, done, seconds);
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    testing_http::Server http_;
    int socketPort_ = 1;  // nothing listens: a connection attempt only counts as built
    std::unique_ptr<engine::World> world_;
};
