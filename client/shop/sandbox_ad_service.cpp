/*
 * Draws test adverts inside the client and plays their life with timers: load, show, count down,
 * close. The service holds the settings and the layer, and hands out full-screen adverts that read
 * those settings back through a reference. An advert must be loaded again before it can be shown
 * again; a rewarded one asks a web service for a token when its count ends and passes that token
 * to onRewardEarned. Two kinds of shared flag, one for the service and one for each advert, turn
 * false on destruction, so that late callbacks can tell their object is gone.
 */
#include "client/shop/sandbox_ad_service.h"

#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "client/services/web.h"
#include "client/shop/sandbox_endpoint.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

constexpr int kLayerOrder = 900;  // above every screen and the shop's popups

// The function is taken by value so that it lives in the coroutine's own frame during the wait; a
// reference to the caller's temporary would dangle by then.
engine::Routine After(double seconds, std::function<void()> fn) {
    co_await engine::Seconds(seconds);
    fn();
}

engine::Image* AddImage(engine::Node* n, const char* hex, engine::Size size,
                        const std::string& sprite = "") {
    auto* img = n->AddComponent<engine::Image>();
    // A sprite shows in its own colours; the colour only fills where no sprite is given.
    img->color = sprite.empty() ? engine::Color::Hex(hex) : engine::Color::White();
    img->size = size;
    img->sprite = sprite;
    return img;
}

engine::Text* AddText(engine::Node* n, const std::string& text, int fontSize, engine::Size box,
                      const char* hex = "#ffffff") {
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->size = box;
    t->color = engine::Color::Hex(hex);
    return t;
}

// One advert that can be loaded and shown repeatedly. Show turns loaded_ into an open view_, and
// Load is allowed while that view is up, so the next advert can be fetched before this one closes.
class SandboxFullScreenAd : public FullScreenAd {
  public:
    SandboxFullScreenAd(SandboxAdService& service, engine::World& world, std::string unitId,
                        bool rewarded, std::shared_ptr<bool> serviceAlive)
        : service_(service),
          world_(world),
          unitId_(std::move(unitId)),
          rewarded_(rewarded),
          serviceAlive_(std::move(serviceAlive)) {}

    // Waiting callbacks hold weak pointers to alive_, so after this they return before touching a
    // member.
    ~SandboxFullScreenAd() override {
        *alive_ = false;
        if (view_ && *serviceAlive_) view_->Destroy();
    }

    void Load() override {
        if (loading_ || loaded_ || !*serviceAlive_) return;
        loading_ = true;
        // Read when the load starts: changing failLoads during the wait affects the next load, not
        // this one.
        const bool fail = service_.failLoads;
        world_.scheduler().Start(After(service_.loadSeconds,
                                       [this, fail, alive = std::weak_ptr<bool>(alive_)] {
                                           if (auto a = alive.lock(); !a || !*a) return;
                                           // Cleared before the callbacks run, so that
                                           // onLoadFailed may call Load again at once; with
                                           // loading_ still set, that retry would be ignored.
                                           loading_ = false;
                                           if (fail) {
                                               if (onLoadFailed) onLoadFailed("No fill (sandbox)");
                                               return;
                                           }
                                           // Set before onLoaded, so that its handler can call
                                           // Show directly.
                                           loaded_ = true;
                                           if (onLoaded) onLoaded();
                                       }),
                                 &service_.Layer());
    }

    bool IsLoaded() const override { return loaded_; }

    void ShowNote(const std::string& text) override {
        if (view_ && countdown_) countdown_->text = text + ". Close the ad.";
    }

    void Show() override {
        if (!loaded_ || view_ || !*serviceAlive_) return;
        loaded_ = false;  // a shown advert is used up; the next one needs a load
        BuildView();
    }

  private:
    void BuildView() {
        engine::Node* v = service_.Layer().AddChild("SandboxAd");
        view_ = v;
        auto* backdrop =
            AddImage(v, "#0d1b3dee", {engine::Canvas::kWidth, engine::Canvas::kHeight});
        backdrop->raycastTarget = true;  // taps never reach the screen below

        engine::Node* card = v->AddChild("AdCard");
        AddImage(card, "#ffd23f", {860, 1100}, "sandbox_ad_card");
        engine::Node* title = card->AddChild("AdTitle");
        title->position = {0, 380, 0};
        AddText(title, rewarded_ ? "Rewarded Test Ad" : "Test Ad", 72, {800, 110}, "#3b1f00");
        engine::Node* unit = card->AddChild("AdUnit");
        unit->position = {0, 280, 0};
        AddText(unit, unitId_, 34, {800, 60}, "#5a3a00");
        engine::Node* dice = card->AddChild("AdArt");
        AddImage(dice, "#ffffff", {420, 420}, "sandbox_ad_art");

        engine::Node* count = card->AddChild("AdCountdown");
        count->position = {0, -425, 0};
        countdown_ = AddText(count, "", 48, {800, 80}, "#3b1f00");

        engine::Node* close = v->AddChild("AdClose");
        close->position = {380, 820, 0};
        AddImage(close, "#e63946", {120, 120}, "sandbox_ad_close");
        AddText(close->AddChild("X"), "X", 64, {120, 120});
        auto* btn = close->AddComponent<engine::Button>();
        // The flag is checked because the handler is stored with the button's node, not with this
        // object, and a tap must not reach a destroyed advert.
        btn->onClick = [this, alive = std::weak_ptr<bool>(alive_)](const std::string&) {
            if (auto a = alive.lock(); a && *a) Close();
        };

        // A rewarded advert can be closed from the first moment, at the cost of the reward; an
        // interstitial hides its button until closeDelay has passed.
        if (rewarded_) {
            world_.scheduler().Start(Countdown(), v);
        } else {
            close->scale = {0, 0, 0};
            countdown_->text = "The close button comes in a moment";
            // The function holds the plain close pointer without a flag check. It relies on the
            // routine being owned by v, the parent of close, and ending with it.
            world_.scheduler().Start(After(service_.closeDelay,
                                           [close] {
                                               close->scale = {1, 1, 1};
                                           }),
                                     v);
        }
    }

    engine::Routine Countdown() {
        // The routine belongs to the view: closing the advert early stops it, unpaid.
        auto alive = std::weak_ptr<bool>(alive_);
        // Remembers which view this count began with. If the advert is closed and shown again
        // during a wait, view_ differs and the old count ends instead of writing into the new
        // advert's text.
        engine::Node* mine = view_;
        double left = service_.rewardSeconds;
        while (left > 0) {
            // Adding 0.999 before the cut rounds up: 5 shows as 5, 4.5 as 5 and 0.2 as 1.
            countdown_->text = "Reward in " + std::to_string(static_cast<int>(left + 0.999));
            // The last wait is shortened to what is left: 2.5 seconds are waited as 1, 1 and 0.5.
            const double step = left < 1 ? left : 1;
            co_await engine::Seconds(step);
            if (auto a = alive.lock(); !a || !*a || view_ != mine) co_return;
            left -= step;
        }
        // The network vouches for the watching; what it earns is the game's to say (ShowNote).
        countdown_->text = "Advert watched. Close the ad.";
        engine::log::Info("sandbox ads: reward earned on {}", unitId_);
        AskForRewardToken();
    }

    // The network signs the reward; it arrives even when the advert is closed meanwhile.
    void AskForRewardToken() {
        // The callback tests alive_ and not view_, so closing the advert does not lose the reward,
        // while destroying the advert does. serverSideUserId is read at this moment, so it must be
        // set before the count ends.
        CreateWeb(world_)->Post(
            service_.rewardUrl, {{"unit", unitId_}, {"account", serverSideUserId}},
            [this, alive = std::weak_ptr<bool>(alive_)](const std::string& body, bool failed) {
                if (auto a = alive.lock(); !a || !*a) return;
                // The last argument turns exceptions off: broken JSON gives a discarded value,
                // which is not an object and so ends in the error branch below.
                const auto reply = nlohmann::json::parse(failed ? "" : body, nullptr, false);
                if (!reply.is_object() || !reply.contains("token") || !reply["token"].is_string() ||
                    reply["token"].get<std::string>().empty()) {
                    engine::log::Error("sandbox ads: no reward token for {}: {}", unitId_,
                                       failed ? body : "no token in the answer");
                    // Close sets countdown_ to null, and the player may have closed the advert
                    // while the request was running.
                    if (countdown_) countdown_->text = "The reward could not be confirmed.";
                    return;
                }
                if (onRewardEarned) onRewardEarned(reply["token"].get<std::string>());
            });
    }

    // Both pointers are cleared before onClosed, so its handler can show this advert again if the
    // next load is already done; Show refuses while view_ is set.
    void Close() {
        if (!view_) return;
        view_->Destroy();
        view_ = nullptr;
        countdown_ = nullptr;
        if (onClosed) onClosed();
    }

    SandboxAdService& service_;
    engine::World& world_;
    std::string unitId_;
    bool rewarded_;
    std::shared_ptr<bool> serviceAlive_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool loading_ = false;
    bool loaded_ = false;
    engine::Node* view_ = nullptr;
    // Points into the tree under view_, so the two are set and cleared together.
    engine::Text* countdown_ = nullptr;
};

}  // namespace

SandboxAdService::SandboxAdService(engine::World& world)
    : world_(world), alive_(std::make_shared<bool>(true)) {
    // Only the exact value "1" makes loads fail; the null test comes first because strcmp must not
    // be given a null pointer.
    const char* fail = std::getenv("LUDO_SANDBOX_AD_FAIL");
    failLoads = fail && std::strcmp(fail, "1") == 0;
    rewardUrl = SandboxServiceUrl("/sandbox/ads/reward");
}

SandboxAdService::~SandboxAdService() {
    *alive_ = false;
}

// Looked up by name on each call instead of being kept in a field, so repeated calls share one
// layer.
engine::Node& SandboxAdService::Layer() {
    if (engine::Node* n = world_.persistentRoot().Find("SandboxAdLayer")) return *n;
    engine::Node* n = world_.persistentRoot().AddChild("SandboxAdLayer");
    n->AddComponent<engine::Canvas>();
    n->order = kLayerOrder;
    return *n;
}

// Completes even when failLoads is set, since that switch concerns adverts and not the start-up.
// The callback must not be empty, because After calls it without a test.
void SandboxAdService::Initialize(std::function<void()> onComplete) {
    engine::log::Info("sandbox ads: initialised{}", failLoads ? " (every load fails)" : "");
    world_.scheduler().Start(After(0, std::move(onComplete)), &Layer());
}

void SandboxAdService::LoadBanner(const std::string& unitId) {
    engine::Node& layer = Layer();
    // A second call leaves the first banner as it is, whatever unit id it brings.
    if (layer.Find("SandboxBanner")) return;
    engine::Node* b = layer.AddChild("SandboxBanner");
    // The standard banner (320 x 50 dp) across a 1080-pixel-wide phone: 130 units high.
    b->position = {0, -engine::Canvas::kHeight / 2 + 65, 0};
    // The 65 in the position above is half of this height of 130; change the two together.
    AddImage(b, "#2a9d8f", {engine::Canvas::kWidth, 130}, "sandbox_ad_banner");
    AddText(b->AddChild("BannerText"), "Test Ad  -  " + unitId, 40, {1000, 100});
    if (failLoads) {
        b->scale = {0, 0, 0};
        engine::log::Error("sandbox ads: banner {} failed to load: No fill (sandbox)", unitId);
    }
}

std::unique_ptr<FullScreenAd> SandboxAdService::CreateInterstitial(const std::string& unitId) {
    return std::make_unique<SandboxFullScreenAd>(*this, world_, unitId, false, alive_);
}

// Differs from CreateInterstitial only in the rewarded flag. The caller owns the advert, which
// shares alive_ and so can still read it after the service is gone.
std::unique_ptr<FullScreenAd> SandboxAdService::CreateRewarded(const std::string& unitId) {
    return std::make_unique<SandboxFullScreenAd>(*this, world_, unitId, true, alive_);
}

// Gives null when no world is current, so the caller must test the result.
std::unique_ptr<AdService> MakeAdService() {
    engine::World* w = engine::World::Current();
    if (!w) return nullptr;
    return std::make_unique<SandboxAdService>(*w);
}

}  // namespace client
