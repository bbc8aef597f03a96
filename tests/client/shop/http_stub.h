#pragma once

// A one-route HTTP server on 127.0.0.1 for the remote-configuration fetch: answers every request
// with the status and body it holds, and counts the requests.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace shoptest {

class HttpStub {
  public:
    HttpStub();
    ~HttpStub();
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Reply(int status, std::string body);
    int requests() const { return requests_; }
    std::string lastPath();

  private:
    void Serve();
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex mu_;
    int status_ = 200;
    std::string body_;
    std::string lastPath_;
    std::thread thread_;
};

}  // namespace shoptest
