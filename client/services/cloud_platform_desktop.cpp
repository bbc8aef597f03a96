/*
 * Answers remote configuration, analytics and sign-in calls without blocking the frame. Work that
 * is finished at once queues its callback through Later(), and Poll() runs that queue after moving
 * the HTTP request on, so no callback arrives unless Poll() keeps being called. Remote values
 * travel in two steps: FinishFetch() writes the reply to the stored fetched copy, and Activate()
 * makes that copy the one ActiveValue() reads first.
 */
#include "client/services/cloud_platform_desktop.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "client/core/k.h"
#include "client/core/startup_settings.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace client {

namespace {
// May be null, so each use checks it; without settings no copies are kept and fetched values
// cannot be activated.
engine::Settings* Store() {
    return engine::Settings::Current();
}
}  // namespace

DesktopCloudPlatform::DesktopCloudPlatform(Config config) : config_(std::move(config)) {
    // Values activated in an earlier run are served from the start, before any fetch.
    active_ = LoadCopy(kActiveKey);
    if (auto* s = Store()) {
        // Missing or non-numeric text parses to 0, which stands for "never fetched".
        last_.fetchTime = std::strtoll(s->GetString(kFetchTimeKey, "0").c_str(), nullptr, 10);
        if (last_.fetchTime > 0) last_.status = LastFetchStatus::Success;
    }
}

DesktopCloudPlatform::~DesktopCloudPlatform() = default;

std::map<std::string, std::string> DesktopCloudPlatform::LoadCopy(const char* key) {
    std::map<std::string, std::string> out;
    auto* s = Store();
    if (!s || !s->HasKey(key)) return out;
    // The false turns exceptions off: broken JSON gives a discarded value that is not an object,
    // and so an empty map.
    auto j = nlohmann::json::parse(s->GetString(key), nullptr, false);
    if (!j.is_object()) return out;
    for (auto& [k, v] : j.items())
        if (v.is_string()) out[k] = v.get<std::string>();
    return out;
}

void DesktopCloudPlatform::StoreCopy(const char* key,
                                     const std::map<std::string, std::string>& values) {
    if (auto* s = Store()) s->SetString(key, nlohmann::json(values).dump());
}

void DesktopCloudPlatform::CheckDependencies(std::function<void(bool, std::string)> done) {
    // Nothing to install on a desktop.
    Later([done = std::move(done)] { done(true, "Available"); });
}

void DesktopCloudPlatform::SetDefaults(const std::map<std::string, std::string>& defaults) {
    defaults_ = defaults;
}

void DesktopCloudPlatform::Fetch(double cacheExpirationSeconds,
                                 std::function<void(FetchOutcome)> done) {
    // The running fetch keeps its own callback; only the new caller hears Cancelled.
    if (request_) {
        // One fetch at a time: a second ask while one runs is refused as the SDK does.
        Later([done = std::move(done)] { done(FetchOutcome::Cancelled); });
        return;
    }
    const int64_t now = K::Time();
    auto* s = Store();
    // With an expiration of 43200 and a fetch at 1000, a call at 44199 is answered from the copy
    // and one at 44200 sends a request. The stored copy must exist too, or there would be nothing
    // to activate.
    if (last_.fetchTime > 0 && s && s->HasKey(kFetchedKey) &&
        now - last_.fetchTime < cacheExpirationSeconds) {
        // Answered from the device's copy; no request goes out.
        last_.status = LastFetchStatus::Success;
        last_.reason = FetchFailureReason::None;
        Later([done = std::move(done)] { done(FetchOutcome::Completed); });
        return;
    }
    // LastFetch() reports Pending until FinishFetch() settles the result.
    last_.status = LastFetchStatus::Pending;
    fetchDone_ = std::move(done);
    request_ = std::make_unique<AsyncHttpGet>(config_.remoteConfigUrl, config_.timeoutMs);
}

void DesktopCloudPlatform::FinishFetch() {
    // Copied, because result() refers into the request that the next line destroys.
    const AsyncHttpGet::Result res = request_->result();
    request_.reset();
    // The request and its callback are both detached before the callback runs at the end, so that
    // callback can start a new Fetch() without being refused or overwritten.
    auto done = std::move(fetchDone_);
    fetchDone_ = nullptr;

    FetchOutcome outcome = FetchOutcome::Failed;
    // Failure is assumed first; the branches below change only what differs. A throttled fetch
    // also returns Failed, with the reason left in last_.
    last_.status = LastFetchStatus::Failure;
    last_.reason = FetchFailureReason::Other;
    if (res.status == 429) {
        last_.reason = FetchFailureReason::Throttled;
        // A 429 at time 1000 with a Retry-After of 120 gives 1120; without a usable header the
        // wait is an hour, giving 4600.
        last_.throttledUntil = K::Time() + (res.retryAfter > 0 ? res.retryAfter : 3600);
    } else if (!res.ok) {
        engine::log::Error("remote config: fetch from {} failed: {}", config_.remoteConfigUrl,
                           res.status ? "HTTP " + std::to_string(res.status) : res.error);
    } else {
        auto j = nlohmann::json::parse(res.body, nullptr, false);
        if (!j.is_object()) {
            engine::log::Error("remote config: the reply is not a JSON object");
        } else {
            std::map<std::string, std::string> fetched;
            // Other JSON types are kept as their text, so 5 becomes "5": LoadCopy() accepts string
            // values only and would drop them.
            for (auto& [k, v] : j.items())
                fetched[k] = v.is_string() ? v.get<std::string>() : v.dump();
            StoreCopy(kFetchedKey, fetched);
            last_.fetchTime = K::Time();
            if (auto* s = Store()) s->SetString(kFetchTimeKey, std::to_string(last_.fetchTime));
            last_.status = LastFetchStatus::Success;
            last_.reason = FetchFailureReason::None;
            outcome = FetchOutcome::Completed;
        }
    }
    if (done) done(outcome);
}

void DesktopCloudPlatform::Activate() {
    auto fetched = LoadCopy(kFetchedKey);
    // With nothing fetched, the active values stay as they are.
    if (fetched.empty()) return;
    active_ = std::move(fetched);
    StoreCopy(kActiveKey, active_);
}

std::optional<std::string> DesktopCloudPlatform::ActiveValue(const std::string& key) const {
    // An activated value hides the default, even when it is empty.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return std::nullopt;
}

void DesktopCloudPlatform::SendEvent(const std::string& name, const EventParams* params) {
    std::string line = "Analytics event \"" + name + "\"";
    if (params) {
        for (const auto& [k, v] : *params) line += " " + k + "=" + v;
    }
    engine::log::InfoText(line);
}

void DesktopCloudPlatform::GoogleSignIn(const std::string& /*webClientId*/,
                                        std::function<void(bool, std::string)> done) {
    // Copied so the queued callback carries its own account text.
    std::string account = config_.googleAccount;
    Later([done = std::move(done), account] {
        if (account.empty()) {
            engine::log::Info("Google sign-in cancelled (no test account configured)");
            done(false, "");
            return;
        }
        done(true, "sandbox-google-id-token:" + account);
    });
}

void DesktopCloudPlatform::AuthWithGoogleToken(const std::string& idToken, bool linkWithCurrentUser,
                                               std::function<void(bool)> done) {
    bool ok = !idToken.empty();
    // Capturing this is sound because the queue is a member and goes away with the object.
    // signedIn_ changes at delivery, not at the call.
    Later([this, ok, linkWithCurrentUser, done = std::move(done)] {
        if (ok) signedIn_ = true;
        engine::log::Info("cloud auth: {} with a Google credential {}",
                          linkWithCurrentUser ? "linked the current user" : "signed in",
                          ok ? "succeeded" : "failed");
        done(ok);
    });
}

void DesktopCloudPlatform::AuthSignOut() {
    signedIn_ = false;
}

void DesktopCloudPlatform::Poll() {
    // FinishFetch() calls its callback directly, so work that callback queues still runs in this
    // same Poll().
    if (request_ && request_->Poll()) FinishFetch();
    // Callbacks may queue new work; take this frame's batch first.
    auto batch = std::move(later_);
    later_.clear();
    for (auto& fn : batch) fn();
}

std::unique_ptr<CloudPlatform> MakeCloudPlatform() {
    const StartupSettings& o = CurrentStartupSettings();
    DesktopCloudPlatform::Config c;
    c.remoteConfigUrl = ConfigBaseUrl(o) + "/ludo/remoteConfig";
    c.googleAccount = o.googleAccount;
    // The timeout keeps its default of 10000 ms.
    return std::make_unique<DesktopCloudPlatform>(std::move(c));
}

}  // namespace client
