/*
 * Runs HTTP requests on one libcurl multi handle, driven from the frame loop. Get, Post and Image
 * each have Begin build a Transfer, add their own options and hand its easy handle to the multi
 * handle. Update advances them all, takes the finished ones out of transfers_ and passes each to
 * Finish, which turns the result into a single callback. Cancelling drops the transfers without
 * calling back.
 */
#include "client/services/web.h"

#include <curl/curl.h>

#include <mutex>

#include "client/core/curl_trust.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/wakeup.h"
#include "engine/world.h"

namespace client {

Web* Web::Inst = nullptr;

// Owns what libcurl only points to during a request: the write target, the error buffer and the
// form body. It must therefore stay at one address until its easy handle is cleaned up.
struct Web::Transfer {
    CURL* easy = nullptr;
    std::string url;
    std::string body;
    std::string postFields;
    bool picture = false;
    bool tooLarge = false;
    OnRequest onRequest;
    OnImage onImage;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning less than n makes libcurl fail the transfer with a write error; tooLarge lets Finish
// report the size instead. With the 1048576-byte limit, a body of 1048000 bytes refuses a further
// 1000, while one that ends exactly on the limit passes.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Web::Transfer*>(user);
    size_t n = size * count;
    const size_t limit = t->picture ? kMaxPictureBytes : Web::kMaxBodyBytes;
    if (t->body.size() + n > limit) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

}  // namespace

Web::Web() = default;

Web::~Web() {
    // The easy handles have to leave the multi handle before it is cleaned up.
    CancelAll();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
}

void Web::Awake() {
    if (!engine::KeepFirstInstance(Inst, this)) return;
    InitCurlOnce();
    multi_ = curl_multi_init();
}

void Web::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
    CancelAll();
}

void Web::CancelAll() {
    for (auto& t : transfers_) {
        if (multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
    }
    transfers_.clear();
}

// Prepares a transfer but does not start it: the caller sets the remaining options and then adds
// the handle. The returned reference survives growth of transfers_, since the vector holds
// pointers, and ends when the transfer is removed.
Web::Transfer& Web::Begin(const std::string& url, double timeout) {
    if (!multi_) {
        InitCurlOnce();
        multi_ = curl_multi_init();
    }
    auto t = std::make_unique<Transfer>();
    t->url = url;
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The option takes whole milliseconds: 5 seconds becomes 5000.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(timeout * 1000));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    ApplyServerTrust(e, url);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    transfers_.push_back(std::move(t));
    return *transfers_.back();
}

void Web::Get(const std::string& url, OnRequest onRequest) {
    Transfer& t = Begin(url, timeoutSeconds);
    t.onRequest = std::move(onRequest);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), t.easy);
}

// Names and values are escaped, so their own '&' and '=' cannot split a field: {a: "1 2", b:
// "x&y"} is sent as "a=1%202&b=x%26y". An empty map still sends a POST, with an empty body.
void Web::Post(const std::string& url, const std::map<std::string, std::string>& formData,
               OnRequest onRequest) {
    Transfer& t = Begin(url, timeoutSeconds);
    t.onRequest = std::move(onRequest);
    for (const auto& [name, value] : formData) {
        char* n = curl_easy_escape(t.easy, name.c_str(), int(name.size()));
        char* v = curl_easy_escape(t.easy, value.c_str(), int(value.size()));
        if (!t.postFields.empty()) t.postFields += '&';
        t.postFields += std::string(n ? n : "") + "=" + (v ? v : "");
        curl_free(n);
        curl_free(v);
    }
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE, long(t.postFields.size()));
    // libcurl keeps this pointer without copying the text, so it is set only once postFields is
    // complete and the string must not change afterwards.
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.postFields.c_str());
    curl_multi_add_handle(static_cast<CURLM*>(multi_), t.easy);
}

void Web::Image(const std::string& url, OnImage onImage, double timeout) {
    // A zero or negative timeout selects the media limit.
    Transfer& t = Begin(url, timeout > 0 ? timeout : mediaTimeoutSeconds);
    t.picture = true;
    t.onImage = std::move(onImage);
    curl_multi_add_handle(static_cast<CURLM*>(multi_), t.easy);
}

void Web::Update() {
    if (!multi_ || transfers_.empty()) return;
    // Transfers move on only when polled: the frame loop keeps its pace while one runs.
    engine::wakeup::StayAwake();
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    // Take every finished transfer out first: a callback may start new requests.
    std::vector<std::pair<std::unique_ptr<Transfer>, int>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
            if ((*it)->easy != msg->easy_handle) continue;
            // The result code is copied here because msg is no longer valid once its handle is
            // removed from the multi handle.
            done.emplace_back(std::move(*it), int(msg->data.result));
            transfers_.erase(it);
            break;
        }
    }
    for (auto& [t, code] : done) {
        curl_multi_remove_handle(multi, t->easy);
        Finish(*t, code);
        curl_easy_cleanup(t->easy);
    }
}

// Picks one error text, the size limit first, since the abort in OnData also shows up as a curl
// error. An HTTP status of 400 or more fails even though the transfer itself succeeded, and its
// body is not passed on: a 404 gives "HTTP/1.1 404".
void Web::Finish(Transfer& t, int curlCode) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    if (t.tooLarge && t.picture)
        error = "picture larger than " + std::to_string(kMaxPictureBytes) + " bytes";
    else if (t.tooLarge)
        error = "answer larger than " + std::to_string(Web::kMaxBodyBytes) + " bytes";
    else if (curlCode != CURLE_OK)
        error = t.error[0] ? t.error : curl_easy_strerror(CURLcode(curlCode));
    else if (status >= 400)
        error = "HTTP/1.1 " + std::to_string(status);
    // An exception from a callback is logged here, so Update still finishes and cleans up the
    // other completed transfers.
    try {
        if (!t.picture) {
            if (!error.empty()) engine::log::Error("Web request {} failed: {}", t.url, error);
            if (t.onRequest) t.onRequest(error.empty() ? t.body : error, !error.empty());
            return;
        }
        TexturePtr tex;
        if (error.empty()) {
            std::string why;
            std::vector<uint8_t> bytes(t.body.begin(), t.body.end());
            if (auto decoded = DecodePicture(std::move(bytes), why))
                tex = std::make_shared<Texture>(std::move(*decoded));
            else
                error = why;
        }
        if (!error.empty()) engine::log::Error("Web picture {} failed: {}", t.url, error);
        // tex stays null after a transfer error as well as after a failed decode, so it alone
        // decides the failed flag.
        if (t.onImage) t.onImage(tex, tex == nullptr);
    } catch (const std::exception& ex) {
        engine::log::Error("Web callback for {} failed: {}", t.url, ex.what());
    }
}

Web* CreateWeb(engine::World& world) {
    if (Web::Inst) return Web::Inst;
    engine::Node* node = world.persistentRoot().AddChild("Web");
    return node->AddComponent<Web>();
}

}  // namespace client
