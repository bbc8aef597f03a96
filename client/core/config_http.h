#pragma once

// A plain HTTP GET through libcurl for the start-up configuration and the internet probe. The
// transfer runs on a worker thread; the frame thread polls done() (a routine waits on it), so a
// frame never blocks on the network.
//
//   auto req = client::HttpGet::Start(url);            // no time limit of its own
//   co_await engine::Until([req] { return req->done(); });
//   if (req->failed()) log(req->error()); else use(req->body());

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace client {

class HttpGet {
  public:
    // timeoutSeconds 0: no limit. A request that is dropped before it ends is cancelled.
    static std::shared_ptr<HttpGet> Start(const std::string& url, double timeoutSeconds = 0);
    ~HttpGet();
    HttpGet(const HttpGet&) = delete;
    HttpGet& operator=(const HttpGet&) = delete;

    bool done() const { return done_.load(std::memory_order_acquire); }
    // Valid once done(): a transport error or an HTTP error status.
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    long status() const { return status_; }
    const std::string& body() const { return body_; }
    const std::string& url() const { return url_; }

    void Cancel() { cancel_.store(true); }

  private:
    HttpGet(std::string url, double timeout) : url_(std::move(url)), timeout_(timeout) {}
    void Run();

    std::string url_;
    double timeout_;
    std::string body_;
    std::string error_;
    long status_ = 0;
    bool failed_ = false;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

}  // namespace client
