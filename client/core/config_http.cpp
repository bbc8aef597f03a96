/*
 * Fetches one address on a worker thread and passes the answer to the frame thread. Run fills the
 * body, status and error members and sets done_ last; readers look at them only once done() is
 * true. cancel_ goes the other way: Cancel or the destructor sets it, and the progress callback
 * stops the transfer.
 */
#include "client/core/config_http.h"

#include <mutex>

#include <curl/curl.h>

#include "client/core/curl_trust.h"
#include "engine/wakeup.h"

namespace client {

namespace {

// Returning any other count would make libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A nonzero result makes libcurl abort; it calls this only because NOPROGRESS is set to 0 below.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

std::shared_ptr<HttpGet> HttpGet::Start(const std::string& url, double timeoutSeconds) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::shared_ptr<HttpGet> req(new HttpGet(url, timeoutSeconds));
    // A bare pointer on purpose: a shared one held by the thread would keep a dropped request
    // alive, and the destructor could not cancel it.
    req->worker_ = std::thread([raw = req.get()] { raw->Run(); });
    return req;
}

HttpGet::~HttpGet() {
    // The flag comes before the join, or the join would wait for the whole transfer.
    cancel_.store(true);
    if (worker_.joinable()) worker_.join();
}

void HttpGet::Run() {
    CURL* curl = curl_easy_init();
    if (!curl) {
        failed_ = true;
        error_ = "curl_easy_init failed";
        done_.store(true, std::memory_order_release);
        engine::wakeup::Notify();  // the frame loop takes the answer at once
        return;
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    ApplyServerTrust(curl, url_);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body_);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel_);
    if (timeout_ > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ * 1000));
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status_);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        failed_ = true;
        error_ = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    } else if (status_ >= 400) {
        failed_ = true;
        error_ = "HTTP/1.1 " + std::to_string(status_);
    }
    // The release store pairs with the acquire load in done() and makes the plain members above
    // visible to the reader, so nothing may be written after it.
    done_.store(true, std::memory_order_release);
    engine::wakeup::Notify();  // the frame loop takes the answer at once
}

}  // namespace client
