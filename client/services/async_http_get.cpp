/*
 * Runs one GET without blocking, on a libcurl easy handle inside its own multi handle. The
 * constructor only prepares the transfer; repeated Poll calls move it on, OnData collects the body
 * meanwhile, and Finish fills in the outcome and sets the done flag.
 */
#include "client/services/async_http_get.h"

#include <curl/curl.h>

#include <mutex>

#include "client/core/curl_trust.h"
#include "engine/wakeup.h"

namespace client {

namespace {
// The once flag keeps the global setup to a single run, ahead of the first handle, even when
// several threads create requests.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

AsyncHttpGet::AsyncHttpGet(const std::string& url, long timeoutMs) {
    GlobalInit();
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    easy_ = easy;
    multi_ = multi;
    if (!easy || !multi) {
        // Being done from the start, Poll returns at once and never uses a null handle.
        result_.error = "libcurl could not start a transfer";
        done_ = true;
        return;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    ApplyServerTrust(easy, url);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AsyncHttpGet::OnData);
    // libcurl keeps this pointer, so the object must stay at its address until the transfer is
    // over.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_multi_add_handle(multi, easy);
}

AsyncHttpGet::~AsyncHttpGet() {
    // An easy handle has to leave its multi handle before either is cleaned up, also when the
    // transfer is still running.
    if (multi_ && easy_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy_);
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

size_t AsyncHttpGet::OnData(char* data, size_t size, size_t count, void* self) {
    auto* me = static_cast<AsyncHttpGet*>(self);
    // A configuration reply is small; a runaway body is cut off rather than filling memory.
    constexpr size_t kMaxBody = 1 << 20;
    // Taking fewer bytes than offered makes libcurl fail the transfer. With 1,048,000 bytes held,
    // a chunk of 1,000 would pass the limit of 1,048,576 and is refused whole.
    if (me->result_.body.size() + size * count > kMaxBody) return 0;
    me->result_.body.append(data, size * count);
    return size * count;
}

bool AsyncHttpGet::Poll() {
    if (done_) return true;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) Finish(msg->data.result);
    }
    // The transfer moves on only when polled: the frame loop keeps its pace until it ends.
    if (!done_) engine::wakeup::StayAwake();
    return done_;
}

void AsyncHttpGet::Finish(int curlCode) {
    auto* easy = static_cast<CURL*>(easy_);
    done_ = true;
    if (curlCode != CURLE_OK) {
        result_.error = curl_easy_strerror(static_cast<CURLcode>(curlCode));
        return;
    }
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result_.status);
    curl_off_t retry = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RETRY_AFTER, &retry) == CURLE_OK)
        result_.retryAfter = retry;
    // A 404 therefore ends with ok false and an empty error, because the transport itself worked.
    result_.ok = result_.status >= 200 && result_.status < 300;
}

}  // namespace client
