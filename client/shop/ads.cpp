/*
 * Sets up the banner, interstitials and rewarded adverts from the fetched "ad_config" and forwards
 * their events to listeners. Awake claims the single instance and runs SetUp at once or when the
 * data arrives; once the service is ready, one advert is created and loaded per unit id. The
 * static calls go through instance, then from placement to unit id to advert. Each show records
 * its placement in lastAdPlacementShowRequested, which the close and reward handlers use to load
 * the next advert and then reset to none.
 */
#include "client/shop/ads.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "client/core/gs.h"
#include "client/core/k.h"
#include "client/services/firebase_info.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client {

Ads* Ads::instance = nullptr;

namespace {
using Json = nlohmann::ordered_json;

// Accepts only a JSON string that is a number from end to end: "30" gives 30, but "30s" throws
// because stof used 2 of its 3 characters. Text with no leading number makes stof itself throw.
// SetUp catches all of these.
float ParseSeconds(const Json& v, const char* key) {
    if (!v.is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a string");
    const std::string& s = v.get_ref<const std::string&>();
    size_t used = 0;
    float f = std::stof(s, &used);
    if (used != s.size()) throw std::runtime_error(std::string("\"") + key + "\" is not a number");
    return f;
}

std::map<AdPlacement, std::string> ReadIds(const Json& obj, const char* key) {
    std::map<AdPlacement, std::string> out;
    for (const auto& [name, unit] : obj.at(key).items()) {
        // One unknown placement name rejects the whole configuration, since the exception ends
        // SetUp before anything is stored.
        auto p = AdPlacementFromName(name);
        if (!p) throw std::runtime_error("\"" + name + "\" in \"" + key + "\" names no placement");
        // A unit id that is not a string is kept as its JSON text, so 123 becomes "123".
        out[*p] = unit.is_string() ? unit.get<std::string>() : unit.dump();
    }
    return out;
}
}  // namespace

Ads::Ads(std::unique_ptr<AdService> service) : service_(std::move(service)) {}

Ads::~Ads() {
    ReleaseInstance(instance, this);
}

void Ads::Awake() {
    // A later copy leaves here, before it has a service or a listener; OnDestroy relies on that
    // when it returns early for any object that is not the instance.
    if (!engine::KeepFirstInstance(instance, this)) return;
    node()->DontDestroyOnLoad();
    if (!service_) service_ = MakeAdService();
    if (FirebaseInfo::DataFetched()) {
        engine::log::Info("Data already fetched. Setting up ads");
        SetUp();
    } else {
        dataFetchListener_ = FirebaseInfo::AddOnDataFetch([this] {
            engine::log::Info("Data fetched. Now setting up ads");
            SetUp();
        });
    }
}

void Ads::OnDestroy() {
    if (instance != this) return;
    FirebaseInfo::RemoveOnDataFetch(dataFetchListener_);
    ReleaseInstance(instance, this);
}

void Ads::SetUp() {
    // Both the direct call and the fetch listener end up here; setUp_ keeps a repeated fetch event
    // from initialising the service and creating the adverts twice.
    if (setUp_ || !service_) return;
    try {
        const Json cfg = Json::parse(FirebaseInfo::GetString(K::RemoteConfig::ad_config));
        // Everything is read into locals first and moved to the members only when all of it has
        // parsed, so a bad field cannot leave half a configuration behind.
        const float first = ParseSeconds(cfg.at("int_firstAdTime"), "int_firstAdTime");
        const float interval = ParseSeconds(cfg.at("int_interval"), "int_interval");
        std::string banner = cfg.at("bannerId").get<std::string>();
        auto ints = ReadIds(cfg, "intIds");
        auto rewarded = ReadIds(cfg, "rvIds");
        firstAdTime = first;
        adInterval = interval;
        _bannerId = std::move(banner);
        _intIds = std::move(ints);
        _rvIds = std::move(rewarded);
    } catch (const std::exception& e) {
        engine::log::Error("ADS: ad_config unusable, no adverts this run: {}", e.what());
        return;
    }
    setUp_ = true;
    service_->Initialize([this] { OnServiceReady(); });
}

void Ads::OnServiceReady() {
    RequestBanner();
    CreateInterstitials();
    CreateRewardedAds();
}

void Ads::RequestBanner() {
    engine::log::Info("ADS: requesing banner: {}", _bannerId);
    service_->LoadBanner(_bannerId);
    bannerView = true;
}

void Ads::CreateInterstitials() {
    for (const auto& [placement, unit] : _intIds) {
        // Placements may share a unit id: the first one creates and loads the advert, the others
        // find it here and use the same object.
        if (interstitials.count(unit)) continue;
        auto ad = service_->CreateInterstitial(unit);
        ad->onClosed = [this] { OnIntClosed(); };
        // The unit id is copied into the callback because the loop's reference is gone by the time
        // a load can fail.
        ad->onLoadFailed = [u = unit](const std::string& err) {
            engine::log::Error("ADS: interstitial {} failed to load: {}", u, err);
        };
        // Stored before LoadInt, which looks the advert up in this map and would otherwise log an
        // error and load nothing.
        interstitials[unit] = std::move(ad);
        LoadInt(placement);
    }
}

void Ads::CreateRewardedAds() {
    for (const auto& [placement, unit] : _rvIds) {
        if (rvs.count(unit)) continue;
        auto ad = service_->CreateRewarded(unit);
        ad->onRewardEarned = [this](const std::string& token) { OnRVRewardEarned(token); };
        ad->onClosed = [this] { OnRVClosed(); };
        // Listeners are not told which unit loaded, so they have to ask isRVLoaded for their own
        // placement.
        ad->onLoaded = [this] { OnRVLoaded.Invoke(); };
        ad->onLoadFailed = [u = unit](const std::string& err) {
            engine::log::Error("ADS: rewarded advert {} failed to load: {}", u, err);
        };
        rvs[unit] = std::move(ad);
        LoadRV(placement);
    }
}

// Null means the placement has no advert to use, and the reason is logged. Until the configuration
// is stored the id map is empty, so even a plain isIntLoaded query logs an error.
FullScreenAd* Ads::IntFor(AdPlacement p) {
    auto id = _intIds.find(p);
    if (id == _intIds.end()) {
        engine::log::Error("No Interstitial Placement found");
        return nullptr;
    }
    auto ad = interstitials.find(id->second);
    // Reached when the configuration is known but the service has not yet reported ready, as the
    // adverts are created only then.
    if (ad == interstitials.end()) {
        engine::log::Error("No Interstitial Id found");
        return nullptr;
    }
    return ad->second.get();
}

FullScreenAd* Ads::RvFor(AdPlacement p) {
    auto id = _rvIds.find(p);
    if (id == _rvIds.end()) {
        engine::log::Error("No RV Placement found");
        return nullptr;
    }
    auto ad = rvs.find(id->second);
    if (ad == rvs.end()) {
        engine::log::Error("No RV Id found");
        return nullptr;
    }
    return ad->second.get();
}

void Ads::LoadInt(AdPlacement p) {
    if (FullScreenAd* ad = IntFor(p); ad && !ad->IsLoaded()) ad->Load();
}

void Ads::LoadRV(AdPlacement p) {
    if (FullScreenAd* ad = RvFor(p); ad && !ad->IsLoaded()) ad->Load();
}

void Ads::OnIntClosed() {
    // The advert just shown is requested again, so that the placement has one for its next show.
    if (lastAdPlacementShowRequested != AdPlacement::none) LoadInt(lastAdPlacementShowRequested);
    lastAdPlacementShowRequested = AdPlacement::none;
    // The pause between interstitials counts from the close, not the show, and is kept in the
    // settings, so it also holds across restarts. It is written before the listeners run: one that
    // calls ShowInt at once is already held back by the interval.
    if (auto* s = engine::Settings::Current())
        s->SetString(K::Prefs::LAST_INT_TIME, std::to_string(K::Time()));
    OnIntDone.Invoke();
}

// Resetting the placement here means the close event that follows a reward finds none and does not
// ask for a second load. It happens before the listeners run, so a show they start keeps its own
// placement.
void Ads::OnRVRewardEarned(const std::string& rewardToken) {
    if (lastAdPlacementShowRequested != AdPlacement::none) LoadRV(lastAdPlacementShowRequested);
    lastAdPlacementShowRequested = AdPlacement::none;
    OnRVRewarded.Invoke(rewardToken);
}

void Ads::OnRVClosed() {
    // Closed before its end: unpaid, but the next one must still be there to watch.
    if (lastAdPlacementShowRequested != AdPlacement::none) LoadRV(lastAdPlacementShowRequested);
    lastAdPlacementShowRequested = AdPlacement::none;
}

void Ads::NoteOnRV(AdPlacement adPlacement, const std::string& text) {
    if (!instance) return;
    if (FullScreenAd* ad = instance->RvFor(adPlacement)) ad->ShowNote(text);
}

// May return without showing anything, and then OnIntDone is not invoked; callers must not wait
// for it after every call.
void Ads::ShowInt(AdPlacement adPlacement) {
    if (!instance) {
        engine::log::Error("No Interstitial Placement found");
        return;
    }
    Ads& self = *instance;
    if (self.world().clock().time < self.firstAdTime) return;
    auto* s = engine::Settings::Current();
    const std::string last =
        s ? s->GetString(K::Prefs::LAST_INT_TIME, K::Defaults::LAST_INT_TIME) : "0";
    const int64_t lastClose = std::strtoll(last.c_str(), nullptr, 10);
    // With an interval of 90 and a last close at 1000, a call at 1089 is refused and one at 1090
    // goes on. Stored text that is not a number reads as 0, which counts as a close long ago.
    if (static_cast<double>(K::Time() - lastClose) < self.adInterval) return;
    FullScreenAd* ad = self.IntFor(adPlacement);
    if (!ad || !ad->IsLoaded()) return;
    // Set only once the advert is sure to be shown, and before Show, because the close handler
    // reads it.
    self.lastAdPlacementShowRequested = adPlacement;
    ad->Show();
}

void Ads::ShowRV(AdPlacement adPlacement) {
    if (!instance) {
        engine::log::Error("No RV Placement found");
        return;
    }
    FullScreenAd* ad = instance->RvFor(adPlacement);
    if (!ad || !ad->IsLoaded()) return;
    instance->lastAdPlacementShowRequested = adPlacement;
    // Set at every show, as the advert object is created once and reused while the user may
    // change; it is empty when there is no GS instance.
    ad->serverSideUserId = GS::Inst ? GS::Inst->userinfo.ID : "";
    ad->Show();
}

bool Ads::isIntLoaded(AdPlacement adPlacement) {
    if (!instance) {
        engine::log::Error("No Interstitial Placement found");
        return false;
    }
    FullScreenAd* ad = instance->IntFor(adPlacement);
    return ad && ad->IsLoaded();
}

bool Ads::isRVLoaded(AdPlacement adPlacement) {
    if (!instance) {
        engine::log::Error("No RV Placement found");
        return false;
    }
    FullScreenAd* ad = instance->RvFor(adPlacement);
    return ad && ad->IsLoaded();
}

// Without an instance the listener is dropped, not queued, and the id is 0; register only after
// Ads has woken.
int Ads::AddOnIntDone(std::function<void()> fn) {
    return instance ? instance->OnIntDone.Add(std::move(fn)) : 0;
}
void Ads::RemoveOnIntDone(int id) {
    if (instance) instance->OnIntDone.Remove(id);
}
int Ads::AddOnRVRewarded(std::function<void(const std::string&)> fn) {
    return instance ? instance->OnRVRewarded.Add(std::move(fn)) : 0;
}
void Ads::RemoveOnRVRewarded(int id) {
    if (instance) instance->OnRVRewarded.Remove(id);
}
int Ads::AddOnRVLoaded(std::function<void()> fn) {
    return instance ? instance->OnRVLoaded.Add(std::move(fn)) : 0;
}
void Ads::RemoveOnRVLoaded(int id) {
    if (instance) instance->OnRVLoaded.Remove(id);
}

// Returns a copy; empty both without an instance and before a usable configuration, so the two
// cases look alike to the caller.
std::string Ads::bannerId() {
    return instance ? instance->_bannerId : std::string();
}
std::map<AdPlacement, std::string> Ads::intIds() {
    return instance ? instance->_intIds : std::map<AdPlacement, std::string>{};
}
std::map<AdPlacement, std::string> Ads::rvIds() {
    return instance ? instance->_rvIds : std::map<AdPlacement, std::string>{};
}

}  // namespace client
