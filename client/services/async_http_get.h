#pragma once

// One HTTP GET driven by libcurl's multi interface: Poll() moves the transfer on without ever
// waiting, so it can be called from the frame loop and its result used there.

#include <string>

namespace client {

class AsyncHttpGet {
  public:
    struct Result {
        bool ok = false;  // the transfer finished and the status is 2xx
        long status = 0;  // HTTP status, 0 when no answer came
        std::string body;
        std::string error;    // the transport's message when there was no answer
        long retryAfter = 0;  // seconds, from a "Retry-After" header
    };

    AsyncHttpGet(const std::string& url, long timeoutMs);
    ~AsyncHttpGet();
    AsyncHttpGet(const AsyncHttpGet&) = delete;
    AsyncHttpGet& operator=(const AsyncHttpGet&) = delete;

    // True once the transfer has ended (result() is then final).
    bool Poll();
    bool done() const { return done_; }
    const Result& result() const { return result_; }

  private:
    static size_t OnData(char* data, size_t size, size_t count, void* self);
    void Finish(int curlCode);

    void* multi_ = nullptr;
    void* easy_ = nullptr;
    bool done_ = false;
    Result result_;
};

}  // namespace client
