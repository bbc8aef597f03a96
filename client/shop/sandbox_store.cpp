/*
 * Plays an app store inside the client: a small catalogue, a confirmation dialog, and requests to
 * a store service that signs, lists and finishes purchases. Initialize fills the product table,
 * without which buying and restoring do nothing. A purchase goes from InitiatePurchase through the
 * dialog to Answer, then Complete, which hands it to the listener; if the listener is done with
 * it, ConfirmPendingPurchase finishes it at the service. RestorePendingPurchases feeds unfinished
 * purchases into that same last step. One purchase runs at a time, marked by pendingProduct_ while
 * the dialog is open and by inFlight_ during the request.
 */
#include "client/shop/sandbox_store.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "client/core/cleartext_guard.h"
#include "client/core/gs.h"
#include "client/services/web.h"
#include "client/shop/sandbox_endpoint.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

namespace {

constexpr int kLayerOrder = 950;  // above the adverts: the store's dialog is the system's

// The account token the server issued to this device ("UAT"): the store shows an account's own
// purchases to that account only.
std::string AccountToken() {
    // Read anew for each request, so a token stored after the store was created is picked up.
    auto* prefs = engine::Settings::Current();
    return prefs ? prefs->GetString("UAT") : std::string();
}

// Puts a callback off to the next frame, so that the listener is not called from inside the very
// call that asked for something.
engine::Routine NextFrameThen(std::function<void()> fn) {
    co_await engine::NextFrame();
    fn();
}

engine::Node* Box(engine::Node* parent, const char* name, const char* hex, engine::Size size,
                  float x, float y, const std::string& sprite = "") {
    engine::Node* n = parent->AddChild(name);
    n->position = {x, y, 0};
    auto* img = n->AddComponent<engine::Image>();
    // A sprite shows in its own colours; the colour only fills where no sprite is given.
    img->color = sprite.empty() ? engine::Color::Hex(hex) : engine::Color::White();
    img->size = size;
    img->sprite = sprite;
    return n;
}

// The box is 1.6 times as high as the font size, which leaves room around one line: size 40 gives
// a box 64 units high.
engine::Text* Label(engine::Node* parent, const char* name, const std::string& text, int size,
                    float y, const char* hex = "#202124") {
    engine::Node* n = parent->AddChild(name);
    n->position = {0, y, 0};
    auto* t = n->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->size = {820, static_cast<float>(size) * 1.6f};
    t->color = engine::Color::Hex(hex);
    return t;
}

}  // namespace

SandboxStore::SandboxStore(engine::World& world) : world_(world) {
    // Ids missing from this table cannot be bought, because Initialize skips them. The price is in
    // whole currency units, not hundredths.
    catalogue_["ludo_coinpack_1"] = {"15,000 Coins", 79.0};
    // One variable selects one failure: "init" or "purchase". Any other value, or none, leaves
    // both switches off.
    const char* fail = std::getenv("LUDO_SANDBOX_STORE_FAIL");
    failInit = fail && std::strcmp(fail, "init") == 0;
    failPurchases = fail && std::strcmp(fail, "purchase") == 0;
    serviceUrl = SandboxServiceUrl("/sandbox/store");
}

SandboxStore::~SandboxStore() {
    *alive_ = false;
}

// Formats with ICU and falls back to a plain form on any error, so the caller gets a text either
// way: 79.0 with "INR" would then read "INR 79.00".
std::string SandboxStore::LocalPrice(double amount, const char* currency, const char* locale) {
    UErrorCode err = U_ZERO_ERROR;
    UNumberFormat* fmt = unum_open(UNUM_CURRENCY, nullptr, 0, locale, nullptr, &err);
    // Three letters plus the closing zero, which the initialiser supplies; currency must therefore
    // have at least three characters.
    UChar code[4] = {};
    u_charsToUChars(currency, code, 3);
    UChar buf[64];
    // err runs through all the ICU calls, so the one failure test below covers opening, formatting
    // and conversion. A result too long for buf also counts as a failure and gives the plain form.
    int32_t n =
        U_SUCCESS(err) ? unum_formatDoubleCurrency(fmt, amount, code, buf, 64, nullptr, &err) : 0;
    if (fmt) unum_close(fmt);
    char out[128];
    int32_t outLen = 0;
    // The byte count differs from the number of characters: "₹79.00" has six characters but eight
    // bytes, as the rupee sign takes three in UTF-8.
    if (U_SUCCESS(err)) u_strToUTF8(out, sizeof out, &outLen, buf, n, &err);
    if (U_FAILURE(err)) {
        char plain[64];
        std::snprintf(plain, sizeof plain, "%s %.2f", currency, amount);
        return plain;
    }
    return std::string(out, static_cast<size_t>(outLen));
}

// Also the owner of the routines this store starts, so it may be created well before the first
// dialog.
engine::Node& SandboxStore::Layer() {
    if (engine::Node* n = world_.persistentRoot().Find("SandboxStoreLayer")) return *n;
    engine::Node* n = world_.persistentRoot().AddChild("SandboxStoreLayer");
    n->AddComponent<engine::Canvas>();
    n->order = kLayerOrder;
    return *n;
}

// Reports success whatever the environment is; failInit takes effect later, in Initialize. The
// callback uses no member and so needs no check of alive_.
void SandboxStore::InitializeServices(const std::string& environment,
                                      std::function<void(bool)> done) {
    engine::log::Info("sandbox store: services ready ({})", environment);
    world_.scheduler().Start(NextFrameThen([done = std::move(done)] { done(true); }), &Layer());
}

void SandboxStore::Initialize(const std::vector<std::pair<std::string, ProductType>>& products,
                              StoreListener* listener) {
    // Kept as a plain pointer and not owned: the listener must stay valid for as long as this
    // store may call it.
    listener_ = listener;
    // The routine runs after this call has returned, so it works on its own copy of the list.
    auto ids = products;
    world_.scheduler().Start(NextFrameThen([this, ids, alive = std::weak_ptr<bool>(alive_)] {
                                 if (auto a = alive.lock(); !a || !*a) return;
                                 if (failInit) {
                                     if (listener_)
                                         listener_->OnInitializeFailed("PurchasingUnavailable");
                                     return;
                                 }
                                 for (const auto& [id, type] : ids) {
                                     auto offer = catalogue_.find(id);
                                     // An unknown id is skipped without an error, so OnInitialized
                                     // can arrive while FindProduct still gives null for that id.
                                     if (offer == catalogue_.end()) continue;
                                     StoreProduct p;
                                     p.id = id;
                                     p.storeSpecificId = id;
                                     p.title = offer->second.title;
                                     p.localizedPriceString =
                                         LocalPrice(offer->second.price, "INR", "en_IN");
                                     p.availableToPurchase = type == ProductType::Consumable;
                                     products_[id] = p;
                                 }
                                 // Comes after the loop, so that the listener can already look up
                                 // products and prices inside this callback.
                                 if (listener_) listener_->OnInitialized();
                             }),
                             &Layer());
}

// The pointer leads into products_. A std::map does not move its entries when others are added,
// and none are erased here, so it stays valid while the store lives.
const StoreProduct* SandboxStore::FindProduct(const std::string& id) const {
    auto it = products_.find(id);
    return it == products_.end() ? nullptr : &it->second;
}

void SandboxStore::InitiatePurchase(const std::string& productId, const std::string& accountId) {
    const StoreProduct* product = FindProduct(productId);
    if (!product || !listener_) return;
    // The first test covers an open dialog, the second a request under way. The refusal is
    // reported a frame later, hence the copy of the product.
    if (!pendingProduct_.empty() || inFlight_) {
        StoreProduct copy = *product;
        world_.scheduler().Start(NextFrameThen([this, copy, alive = std::weak_ptr<bool>(alive_)] {
                                     if (auto a = alive.lock(); a && *a && listener_)
                                         listener_->OnPurchaseFailed(copy,
                                                                     "ExistingPurchasePending");
                                 }),
                                 &Layer());
        return;
    }
    pendingProduct_ = productId;
    // Kept until the player answers, so that the request names the account that began the
    // purchase.
    account_ = accountId;
    ShowDialog(*product);
}

void SandboxStore::ShowDialog(const StoreProduct& product) {
    engine::Node* d = Layer().AddChild("SandboxStore");
    dialog_ = d;
    auto* dim = d->AddComponent<engine::Image>();
    dim->color = engine::Color::Hex("#000000aa");
    dim->size = {engine::Canvas::kWidth, engine::Canvas::kHeight};
    // The dimmed background takes the taps, so the shop below cannot be used while the dialog is
    // open.
    dim->raycastTarget = true;

    engine::Node* sheet = Box(d, "StoreSheet", "#ffffff", {1000, 760}, 0, -560, "store_sheet");
    Label(sheet, "StoreName", "Sandbox Store", 40, 300, "#5f6368");
    Label(sheet, "StoreProductTitle", product.title, 60, 200);
    Label(sheet, "StorePrice", product.localizedPriceString, 56, 90, "#1a73e8");
    Label(sheet, "StoreNote", "Test purchase - no money is charged", 32, 10, "#5f6368");

    auto addButton = [&](const char* name, const char* text, const char* hex, float x) {
        engine::Node* b = Box(sheet, name, hex, {400, 130}, x, -220);
        Label(b, "Label", text, 48, 0, "#ffffff");
        b->AddComponent<engine::Button>()->onClick =
            [this, alive = std::weak_ptr<bool>(alive_)](const std::string& n) {
                // One handler serves both buttons and tells them apart by name: renaming the
                // "StoreBuy" node without changing this text would turn every purchase into a
                // cancellation.
                if (auto a = alive.lock(); a && *a) Answer(n == "StoreBuy");
            };
    };
    addButton("StoreCancel", "Cancel", "#9aa0a6", -230);
    addButton("StoreBuy", "Buy", "#1e8e3e", 230);
}

void SandboxStore::Answer(bool buy) {
    // A second tap finds dialog_ already null and does nothing, so one dialog gives one answer.
    if (!dialog_) return;
    dialog_->Destroy();
    dialog_ = nullptr;
    const std::string id = std::move(pendingProduct_);
    // A moved-from string has an unspecified value, so this clear is what really ends the pending
    // state. It comes before the listener is called, which lets a handler start a new purchase
    // from inside OnPurchaseFailed.
    pendingProduct_.clear();
    const StoreProduct* product = FindProduct(id);
    if (!product || !listener_) return;
    if (!buy) {
        listener_->OnPurchaseFailed(*product, "UserCancelled");
        return;
    }
    // Tested after the cancel branch, so cancelling still reports "UserCancelled" when purchases
    // are set to fail.
    if (failPurchases) {
        listener_->OnPurchaseFailed(*product, "PaymentDeclined");
        return;
    }
    // The store's side completes the purchase and signs its receipt.
    Web* web = CreateWeb(world_);
    // Set before the request is sent: if the answer came back at once, setting it afterwards would
    // undo the reset in Complete and block all later purchases.
    inFlight_ = true;
    web->Post(
        serviceUrl + "/purchase", {{"productId", id}, {"account", account_}},
        [this, id, alive = std::weak_ptr<bool>(alive_)](const std::string& body, bool failed) {
            if (auto a = alive.lock(); a && *a) Complete(id, body, failed);
        });
}

void SandboxStore::Complete(const std::string& productId, const std::string& body, bool failed) {
    // Reset before every return and before the listener is called, so that no outcome leaves the
    // store busy.
    inFlight_ = false;
    const StoreProduct* product = FindProduct(productId);
    if (!product || !listener_) return;
    StorePurchase purchase{productId, "", ""};
    if (!failed) {
        const auto reply = nlohmann::json::parse(body, nullptr, false);
        // Gives an empty text for a missing key or a value that is not a string, so an odd answer
        // leads to the failure below and not to an exception.
        auto text = [&reply](const char* key) {
            return reply.is_object() && reply.contains(key) && reply[key].is_string()
                       ? reply[key].get<std::string>()
                       : std::string();
        };
        // Both fields are required, because a purchase without its id could not be finished later.
        // If either is missing, the receipt stays empty and the purchase is reported as failed.
        if (!text("receipt").empty() && !text("purchaseId").empty()) {
            purchase.receipt = reply["receipt"].get<std::string>();
            purchase.transactionId = reply["purchaseId"].get<std::string>();
        }
    }
    if (purchase.receipt.empty()) {
        engine::log::Error("sandbox store: the store service did not complete the purchase: {}",
                           failed ? body : "no receipt in its answer");
        listener_->OnPurchaseFailed(*product, "PurchasingUnavailable");
        return;
    }
    // Complete means that the listener needs nothing more and the purchase can be finished now.
    // Otherwise it stays unfinished at the service until ConfirmPendingPurchase is called for it.
    if (listener_->ProcessPurchase(purchase) == PurchaseProcessingResult::Complete)
        ConfirmPendingPurchase(productId, purchase.transactionId);
    else
        engine::log::Info("sandbox store: purchase {} of {} pending", purchase.transactionId,
                          productId);
}

void SandboxStore::ConfirmPendingPurchase(const std::string& productId,
                                          const std::string& transactionId) {
    engine::log::Info("sandbox store: purchase {} of {} consumed", transactionId, productId);
    // The purchase belongs to the account that was credited for it: the one signed in now.
    const std::string account = GS::Inst ? GS::Inst->userinfo.ID : "";
    // Tested before the id is marked: when the token may not be sent, the purchase stays unmarked
    // and a later list can hand it over again.
    if (!CredentialMayGo(serviceUrl, "the account token", "sandbox store /finish")) return;
    // Marked before the request goes out, so that an id named twice in one list is skipped the
    // second time round the loop in RestorePendingPurchases.
    finished_.insert(transactionId);
    CreateWeb(world_)->Post(
        serviceUrl + "/finish",
        {{"account", account}, {"at", AccountToken()}, {"purchaseId", transactionId}},
        [this, alive = std::weak_ptr<bool>(alive_), transactionId](const std::string& body,
                                                                   bool failed) {
            if (!failed) return;
            // Uses captured values alone, so the failure is logged even if the store is gone by
            // then.
            engine::log::Error("sandbox store: purchase {} not finished there: {}", transactionId,
                               body);
            // Still unfinished there: the next list hands it over again.
            if (auto a = alive.lock(); a && *a) finished_.erase(transactionId);
        });
}

void SandboxStore::RestorePendingPurchases(const std::string& accountId) {
    // Entries are checked against products_, so a call made before Initialize has done its work
    // has no effect and must be repeated afterwards.
    if (accountId.empty() || products_.empty() || !listener_) return;
    if (!CredentialMayGo(serviceUrl, "the account token", "sandbox store /purchases")) return;
    CreateWeb(world_)->Post(
        serviceUrl + "/purchases", {{"account", accountId}, {"at", AccountToken()}},
        [this, alive = std::weak_ptr<bool>(alive_)](const std::string& body, bool failed) {
            if (auto a = alive.lock(); !a || !*a || !listener_) return;
            const auto reply = nlohmann::json::parse(failed ? "" : body, nullptr, false);
            if (!reply.is_object() || !reply.contains("purchases") ||
                !reply["purchases"].is_array()) {
                engine::log::Error("sandbox store: unfinished purchases not available: {}",
                                   failed ? body : "no list in the answer");
                return;
            }
            for (const auto& p : reply["purchases"]) {
                auto text = [&p](const char* key) {
                    return p.is_object() && p.contains(key) && p[key].is_string()
                               ? p[key].get<std::string>()
                               : std::string();
                };
                StorePurchase purchase{text("productId"), text("receipt"), text("purchaseId")};
                // A bad entry is skipped by itself and the loop goes on: of three purchases, one
                // for an unknown product and one already finished, just the third reaches the
                // listener.
                if (!FindProduct(purchase.productId) || purchase.receipt.empty() ||
                    purchase.transactionId.empty() || finished_.count(purchase.transactionId))
                    continue;
                engine::log::Info("sandbox store: unfinished purchase {} handed over again",
                                  purchase.transactionId);
                // A purchase not completed here is left unfinished and can come back with the next
                // list, so ProcessPurchase must cope with seeing the same transaction more than
                // once.
                if (listener_->ProcessPurchase(purchase) == PurchaseProcessingResult::Complete)
                    ConfirmPendingPurchase(purchase.productId, purchase.transactionId);
            }
        });
}

// Gives null when no world is current; otherwise the world must outlive the store, which keeps a
// reference to it.
std::unique_ptr<StoreService> MakeStoreService() {
    engine::World* w = engine::World::Current();
    if (!w) return nullptr;
    return std::make_unique<SandboxStore>(*w);
}

}  // namespace client
