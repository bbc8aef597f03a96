/*
 * Gives the game static access to one instance that owns the cloud platform. Awake() starts a
 * chain of dependency check, defaults, fetch and activation, and Update() must keep polling
 * because that delivers each step. Until a fetch completes and sets initialised, getters answer
 * from the stored settings and events wait in a queue; afterwards getters ask the platform and
 * write each value back to the settings for later runs.
 */
#include "client/services/firebase_info.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "client/core/k.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"

namespace client {

FirebaseInfo* FirebaseInfo::instance = nullptr;

namespace {
// Development builds fetch every run; release builds are answered from the device's copy for
// 12 hours after a successful fetch.
#ifdef NDEBUG
constexpr double kCacheExpirationSeconds = 12 * 3600;
#else
constexpr double kCacheExpirationSeconds = 0;
#endif

engine::Settings* Store() {
    return engine::Settings::Current();
}

bool ParseBool(std::string text) {
    // tolower() needs an unsigned char value, as a negative char would be undefined behaviour.
    // "TRUE" and "1" give true; "yes" and empty text give false.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text == "true" || text == "1";
}
}  // namespace

// A negative expiration selects the build's default, while 0 is a real value that asks for a fresh
// fetch.
FirebaseInfo::FirebaseInfo(std::unique_ptr<CloudPlatform> platform, double cacheExpirationSeconds)
    : platform_(std::move(platform)),
      cacheExpirationSeconds_(cacheExpirationSeconds < 0 ? kCacheExpirationSeconds
                                                         : cacheExpirationSeconds) {}

FirebaseInfo::~FirebaseInfo() {
    ReleaseInstance(instance, this);
}

std::map<std::string, std::string> FirebaseInfo::DefaultValues() {
    return {{K::RemoteConfig::ad_config, K::RemoteConfig::Defaults::ad_config},
            {K::RemoteConfig::shop_coin_config, K::RemoteConfig::Defaults::shop_coin_config}};
}

void FirebaseInfo::Awake() {
    // An instance turned away here sets up nothing, and the check in Update() keeps it from
    // polling.
    if (!engine::KeepFirstInstance(instance, this)) return;
    node()->DontDestroyOnLoad();
    defaults = DefaultValues();
    queuedEvents.clear();
    // A platform passed to the constructor takes precedence over the build's own.
    if (!platform_) platform_ = MakeCloudPlatform();
    platform_->CheckDependencies([this](bool available, std::string status) {
        // On failure neither sign-in nor the fetch is enabled: initialised stays false, so getters
        // keep to stored values and events stay queued.
        if (!available) {
            engine::log::Error("Could not resolve all cloud dependencies: {}", status);
            return;
        }
        authReady_ = true;
        SetUpRemoteConfig();
    });
}

void FirebaseInfo::Update() {
    if (instance == this && platform_) platform_->Poll();
}

void FirebaseInfo::OnDestroy() {
    ReleaseInstance(instance, this);
}

void FirebaseInfo::SetUpRemoteConfig() {
    // Defaults go in before the fetch so that listeners running on its completion find a value for
    // these keys even when nothing has been activated.
    platform_->SetDefaults(defaults);
    platform_->Fetch(cacheExpirationSeconds_, [this](FetchOutcome o) { OnFetchDone(o); });
}

void FirebaseInfo::OnFetchDone(FetchOutcome outcome) {
    if (outcome == FetchOutcome::Cancelled) {
        engine::log::Info("Fetch cancelled.");
    } else if (outcome == FetchOutcome::Failed) {
        engine::log::Info("Fetch encountered an error.");
    } else {
        // Set before the listeners run, so the getters they call already read from the platform.
        initialised = true;
        // Events logged before the platform was ready go out now, by name only.
        auto queued = std::move(queuedEvents);
        queuedEvents.clear();
        for (const auto& name : queued) platform_->SendEvent(name, nullptr);
        // DataFetched() is still false inside these listeners on the first fetch and turns true
        // once they have all returned.
        OnDataFetch.Invoke();
        _dataFetched = true;
    }

    // The listeners above read the values that were active before this fetch: what was fetched
    // for the first time takes effect at the next run.
    const FetchInfo info = platform_->LastFetch();
    // The platform's last status decides here, not the outcome: a fetch answered from the device's
    // copy also reports Success and activates that copy again.
    switch (info.status) {
        case LastFetchStatus::Success:
            platform_->Activate();
            engine::log::Info("Remote data loaded and ready (last fetch time {}).", info.fetchTime);
            break;
        case LastFetchStatus::Failure:
            if (info.reason == FetchFailureReason::Throttled)
                engine::log::Info("Fetch throttled until {}", info.throttledUntil);
            else
                engine::log::Info("Fetch failed for unknown reason");
            break;
        case LastFetchStatus::Pending:
            engine::log::Info("Latest Fetch call still pending.");
            break;
    }
}

bool FirebaseInfo::DataFetched() {
    return instance && instance->_dataFetched;
}

int FirebaseInfo::AddOnDataFetch(std::function<void()> listener) {
    // Without an instance the listener is dropped and 0 is returned.
    if (!instance) return 0;
    return instance->OnDataFetch.Add(std::move(listener));
}

void FirebaseInfo::RemoveOnDataFetch(int id) {
    if (instance) instance->OnDataFetch.Remove(id);
}

// A stored value wins over the default. Before any instance exists the default table is rebuilt
// for the lookup, and an unknown key gives empty text.
std::string FirebaseInfo::StoredOrDefault(const std::string& key) {
    std::string fallback;
    if (instance) {
        if (auto it = instance->defaults.find(key); it != instance->defaults.end())
            fallback = it->second;
    } else {
        auto d = DefaultValues();
        if (auto it = d.find(key); it != d.end()) fallback = it->second;
    }
    if (auto* s = Store(); s && s->HasKey(key)) return s->GetString(key, fallback);
    return fallback;
}

std::string FirebaseInfo::StringValue(const std::string& key) {
    // A key with neither an active value nor a default reads as empty text.
    return platform_->ActiveValue(key).value_or("");
}

std::string FirebaseInfo::GetString(const std::string& key) {
    if (instance && instance->initialised) {
        std::string v = instance->StringValue(key);
        // Written under the same key, so StoredOrDefault() finds it at the next start, before the
        // platform is ready.
        if (auto* s = Store()) s->SetString(key, v);
        return v;
    }
    return StoredOrDefault(key);
}

int32_t FirebaseInfo::GetNumber(const std::string& key) {
    if (instance && instance->initialised) {
        const std::string text = instance->StringValue(key);
        // Reads the leading digits only: "12abc" gives 12, and empty text gives 0.
        const auto wide = static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
        // Keeps the low 32 bits, so 4294967297 becomes 1 and 2147483648 becomes -2147483648.
        const auto v = static_cast<int32_t>(static_cast<uint32_t>(wide & 0xffffffffLL));
        if (auto* s = Store()) s->SetInt(key, v);
        return v;
    }
    auto* s = Store();
    // Unlike GetString(), this does not consult the default table: a number never stored reads as
    // 0.
    return s ? s->GetInt(key, 0) : 0;
}

bool FirebaseInfo::GetBoolean(const std::string& key) {
    if (instance && instance->initialised) {
        const bool v = ParseBool(instance->StringValue(key));
        // Stored as an integer, of which the fallback below accepts only 1 as true.
        if (auto* s = Store()) s->SetInt(key, v ? 1 : 0);
        return v;
    }
    auto* s = Store();
    return s && s->GetInt(key, 0) == 1;
}

void FirebaseInfo::LogEvent(const std::string& eventName, const EventParams* payload) {
    if (!instance) return;
    if (!instance->initialised) {
        // Only the name is kept, since the payload pointer belongs to the caller and may not
        // outlive this call.
        instance->queuedEvents.push_back(eventName);
        return;
    }
    engine::log::Info("LogEvent: {}", eventName);
    instance->platform_->SendEvent(eventName, payload);
}

void FirebaseInfo::LogEvent(const std::string& eventName, const std::string& payload,
                            const std::string& payloadValue) {
    // A local is enough, because LogEvent() either passes the pointer on during the call or
    // ignores it.
    EventParams one{{payload, payloadValue}};
    LogEvent(eventName, &one);
}

void FirebaseInfo::SignInWithGoogle(bool linkWithCurrentAnonUser,
                                    std::function<void()> _OnGoogleLogin) {
    if (!instance) return;
    FirebaseInfo* self = instance;
    // There is one slot for the callback, so a second sign-in replaces the callback of one still
    // in progress.
    self->OnGoogleLogin = std::move(_OnGoogleLogin);
    self->platform_->GoogleSignIn(
        self->webClientId, [self, linkWithCurrentAnonUser](bool ok, std::string idToken) {
            if (!ok) return;  // cancelled or failed: the caller is not told
            // authReady_ is set by the dependency check, which may not have succeeded by the time
            // the picker answers.
            if (!self->authReady_) return;
            self->platform_->AuthWithGoogleToken(idToken, linkWithCurrentAnonUser, [self](bool) {
                // Called through a copy, so a callback that starts another sign-in can replace
                // OnGoogleLogin without destroying the function being run.
                if (auto fn = self->OnGoogleLogin) fn();
            });
        });
}

void FirebaseInfo::SignOutFromGoogle() {
    if (instance && instance->authReady_) instance->platform_->AuthSignOut();
}

void FirebaseInfo::GDPR(bool /*status*/) {}

}  // namespace client
