#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for tests that talk to web services. It
// answers either from a handler or from a table of fixed replies by path, each request on its own
// thread (so a reply may come late), and keeps every request it received.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_http {

struct Request {
    std::string method, path, body;
};

struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    int delayMs = 0;  // the reply waits this long (cut short when the server stops)
};

class Server {
  public:
    using Handler = std::function<Response(const Request&)>;

    // Answers from the reply table; a path without a reply gets the fallback (404 at first).
    Server();
    explicit Server(Handler handler);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Reply table, used when the server was built without a handler.
    void SetReply(const std::string& path, int status, std::string body,
                  std::string contentType = "application/json");
    void SetReply(const std::string& path, Response response);
    // The reply for every path that has none of its own.
    void ReplyToAll(int status, std::string body, std::string contentType = "application/json");

    std::vector<Request> Requests();
    int Count();                         // requests received
    int Count(const std::string& path);  // requests received for `path`
    std::string LastPath();              // "" before the first request

  private:
    void AcceptLoop();
    void Serve(int fd);
    Response Answer(const Request& req);

    Handler handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread accept_;
    std::mutex mu_;
    std::vector<std::thread> workers_;
    std::vector<Request> requests_;
    std::map<std::string, Response> replies_;
    Response fallback_{404, "not found", "application/json"};
};

}  // namespace testing_http
