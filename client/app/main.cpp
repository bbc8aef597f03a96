// The desktop program of the Ludo client.

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "client/app/options.h"
#include "client/app/screens.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace {
volatile std::sig_atomic_t gQuit = 0;
void OnSignal(int) {
    gQuit = 1;
}
}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto opts = client::ParseOptions(argc, argv, error);
    if (!opts) {
        std::fprintf(stderr, "ludo: %s\n%s", error.c_str(), client::UsageText().c_str());
        return 2;
    }
    if (opts->help) {
        std::fputs(client::UsageText().c_str(), stdout);
        return 0;
    }
    client::SetCurrentOptions(*opts);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::filesystem::create_directories(opts->dataDir);
    engine::Settings settings(opts->dataDir + "/prefs.db");
    engine::Settings::SetCurrent(&settings);

    engine::World world;
    client::RegisterScreens(world);
    world.LoadScreenNow("SplashScreen");

    engine::FrameLoop loop(world, 60);
    engine::log::Info("ludo started{}", opts->headless ? " (headless)" : "");
    loop.Run([] { return gQuit != 0; });
    engine::log::Info("ludo stopped");
    return 0;
}
