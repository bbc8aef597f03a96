// The desktop program of the Ludo client.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "client/app/frame_milestones.h"
#include "client/app/options.h"
#include "client/app/screens.h"
#include "client/app/verify_record.h"
#include "client/core/curl_library.h"
#include "client/core/load_asset_bundle.h"
#include "client/core/stored_settings_wait.h"
#include "engine/android_platform_classes.h"
#include "engine/audio.h"
#include "engine/automation.h"
#include "engine/display.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/wakeup.h"
#include "engine/world.h"

namespace {

volatile std::sig_atomic_t gQuit = 0;
// The first signal ends the run at the end of the frame; a second one, should that frame not
// end, ends the program at once.
void OnSignal(int sig) {
    if (gQuit) std::_Exit(128 + sig);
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
    if (!opts->verifyFile.empty()) return client::VerifyRecordFile(opts->verifyFile);
    // While the settings open and the window system starts; the first request waits for it.
    client::OpenCurlAhead();
    client::SetStartupSettings(client::ToStartupSettings(*opts));
    // The libraries' lines (the Socket.IO client's) go through the game's log and its levels.
    spdlog::set_default_logger(engine::log::SharedLogger());
#if defined(__GLIBC__)
    // Pictures decode on short-lived threads: with an allocation arena per thread, what they
    // free stays with the process. Two arenas keep the resident memory near what is in use.
    mallopt(M_ARENA_MAX, 2);
    // Large blocks (decoded pictures, the software renderer's scratch pictures) are mapped on
    // their own and go back to the system when freed. By default the allocator raises this
    // limit to the size of the first large block freed, and from then on serves such blocks from
    // its heap, where what a table screen freed stayed with the process, some 10 MB a game.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
#endif
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::filesystem::create_directories(opts->dataDir);
    // The account's keys outlive a damaged settings file when they can still be read from it.
    engine::Settings settings(opts->dataDir + "/prefs.db",
                              {"UID", "ULT", "UAT", "GoogleID", "GoogleEMAIL"});
    engine::Settings::SetCurrent(&settings);

    engine::World world;
    engine::android::RegisterPlatformClasses();

    // The first screen is built before the window opens: its pictures decode while the window
    // system starts. A settings file that another program holds is waited for before the
    // start-up begins.
    client::RegisterScreens(world);
    world.LoadScreenNow(client::StartScreenName());

    // A window when a display exists; headless when asked or when none opens.
    engine::DisplayOptions dopts;
    dopts.dataDir = client::LoadAssetBundle::ReadOnlyDataFolder();
    std::unique_ptr<engine::Display> display;
    std::unique_ptr<engine::MixerAudio> audio;
    if (!opts->headless) {
        engine::DecodePicturesAhead(world, dopts);
        display = engine::CreateWindowDisplay(world, dopts);
        if (!display) engine::log::Error("no window could be opened: running headless");
    }
    // Headless runs open no audio device; a window opens it once its first frame is up, so
    // that looking for a sound device does not hold the first picture back.
    const bool wantAudio = display != nullptr;
    if (!display) display = engine::CreateHeadlessDisplay(world, dopts);

    engine::FrameLoop loop(world, engine::platform::TargetFrameRate());
    bool closed = false;
    client::FrameMilestones milestones(world, *display);
    loop.SetBeforeFrame([&] {
        milestones.FrameStarted();
        if (!display->PumpEvents()) closed = true;
    });
    // The sound device is looked for on a thread of its own once the first frame is up: neither
    // the search nor SDL's shutdown after a failed one holds a frame back. Until it answers,
    // sounds are only logged.
    std::future<std::unique_ptr<engine::MixerAudio>> audioOpening;
    // A while after a screen switch, when the new screen's pictures are in, the memory the old
    // screen freed goes back to the system (the allocator keeps freed memory that lies between
    // blocks still in use).
    std::chrono::steady_clock::time_point trimAt{};
    world.OnScreenLoaded([&trimAt](const std::string&) {
        trimAt = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    });
    uint64_t drawnBefore = 0;
    loop.SetAfterFrame([&] {
        drawnBefore = display->framesDrawn();
        display->Render();
#if defined(__GLIBC__)
        if (trimAt != std::chrono::steady_clock::time_point{} &&
            std::chrono::steady_clock::now() >= trimAt) {
            trimAt = {};
            malloc_trim(0);
        }
#endif
        if (milestones.FrameEnded() && wantAudio)
            audioOpening = std::async(std::launch::async, engine::MixerAudio::Open);
        if (audioOpening.valid() &&
            audioOpening.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            audio = audioOpening.get();
            engine::AudioBackend::SetCurrent(audio.get());
        }
        if (audioOpening.valid()) engine::wakeup::StayAwake();
    });
    // A frame that drew nothing is quiet: the idle lobby sleeps until something happens.
    loop.SetQuietCheck([&] { return display->framesDrawn() == drawnBefore; });

    std::unique_ptr<engine::automation::Server> automation;
    if (opts->automationPort > 0) {
        std::function<void(int, double)> step;
        if (opts->manualClock)
            step = [&loop](int frames, double dt) { loop.StepFrames(frames, dt); };
        automation = std::make_unique<engine::automation::Server>(world, display.get(), step);
        if (!automation->Listen(opts->automationPort)) return 1;
    }

    engine::log::Info("ludo started ({})", display->kind());

    if (opts->manualClock) {
        // Time moves only when the driver steps it.
        if (!automation) engine::log::Error("--manual-clock without --automation: nothing moves");
        while (!gQuit && !engine::platform::QuitRequested()) {
            if (automation)
                automation->Poll(100);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } else {
        int fps = engine::platform::TargetFrameRate();
        loop.Run([&] {
            if (automation) automation->Poll(0);
            if (int want = engine::platform::TargetFrameRate(); want != fps) {
                fps = want;
                loop.SetTargetFps(fps > 0 ? fps : 60);
            }
            return gQuit != 0 || closed || engine::platform::QuitRequested();
        });
    }
    engine::log::Info("ludo stopped");
    engine::AudioBackend::SetCurrent(nullptr);
    return 0;
}
