/*
 * Accepts connections on a loopback port in one thread and serves each in a worker thread of its
 * own. A worker reads one request, records it, picks the answer, waits out any delay, replies and
 * closes the connection. The mutex guards the request log, the reply tables and the worker list,
 * so tests can change replies or read counts while requests are running. Destruction stops the
 * accept loop first and then joins the workers.
 */
#include "common/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace testing_http {

namespace {

// A read that gives up after a quiet spell, so a client that never sends cannot hold up the
// server's shutdown.
ssize_t ReadSome(int fd, char* buf, size_t size) {
    // A timeout gives 0 and an error gives -1; both become -1 here, so callers treat them like a
    // failed read.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return -1;
    return ::recv(fd, buf, size, 0);
}

}  // namespace

// An empty handler makes Answer use the reply table.
Server::Server() : Server(Handler{}) {}

Server::Server(Handler handler) : handler_(std::move(handler)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back after the bind.
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, once the socket listens and port_ is set.
    accept_ = std::thread([this] { AcceptLoop(); });
}

Server::~Server() {
    // Set before the wake-up, so the accept loop ends and delayed replies are cut short.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);  // wakes the blocked accept
    // Once this thread has ended no worker can be added, so the list taken below is complete.
    accept_.join();
    ::close(fd_);
    // Joined without the lock: a worker still takes it to record its request.
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mu_);
        workers.swap(workers_);
    }
    for (auto& t : workers) t.join();
}

void Server::SetReply(const std::string& path, int status, std::string body,
                      std::string contentType) {
    std::lock_guard lock(mu_);
    replies_[path] = {status, std::move(body), std::move(contentType)};
}

void Server::SetReply(const std::string& path, Response response) {
    std::lock_guard lock(mu_);
    replies_[path] = std::move(response);
}

void Server::ReplyToAll(int status, std::string body, std::string contentType) {
    std::lock_guard lock(mu_);
    fallback_ = {status, std::move(body), std::move(contentType)};
}

std::vector<Request> Server::Requests() {
    std::lock_guard lock(mu_);
    return requests_;
}

int Server::Count() {
    std::lock_guard lock(mu_);
    return int(requests_.size());
}

int Server::Count(const std::string& path) {
    std::lock_guard lock(mu_);
    return int(std::count_if(requests_.begin(), requests_.end(),
                             [&](const Request& r) { return r.path == path; }));
}

std::string Server::LastPath() {
    std::lock_guard lock(mu_);
    return requests_.empty() ? "" : requests_.back().path;
}

void Server::AcceptLoop() {
    while (!stop_) {
        int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        // Held while the thread is stored. Finished workers stay in the list until the server is
        // destroyed.
        std::lock_guard lock(mu_);
        workers_.emplace_back([this, c] { Serve(c); });
    }
}

Response Server::Answer(const Request& req) {
    // Called without the lock, so a handler may use the server's own methods, but it can run in
    // several threads at once.
    if (handler_) return handler_(req);
    std::lock_guard lock(mu_);
    auto it = replies_.find(req.path);
    return it != replies_.end() ? it->second : fallback_;
}

void Server::Serve(int c) {
    std::string in;
    char buf[4096];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ReadSome(c, buf, sizeof buf);
        // A client that closes or stays quiet before its headers are complete is dropped without
        // being recorded.
        if (n <= 0) return (void)::close(c);
        in.append(buf, size_t(n));
    }
    Request req;
    size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
    req.method = in.substr(0, sp1);
    if (sp1 != std::string::npos && sp2 != std::string::npos)
        req.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t length = 0;
    // The name must lie before headerEnd, so the same text in a body is not taken for a header. 16
    // is the length of "Content-Length: ".
    if (size_t cl = in.find("Content-Length: "); cl != std::string::npos && cl < headerEnd)
        length = std::stoul(in.substr(cl + 16));
    // Part of the body may have come with the headers. With headerEnd at 60 and a length of 10,
    // reading goes on until 60 + 4 + 10 = 74 bytes are in.
    while (in.size() < headerEnd + 4 + length) {
        ssize_t n = ReadSome(c, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, size_t(n));
    }
    req.body = in.substr(headerEnd + 4);
    {
        // Kept before the reply goes out, so a client that has its answer sees it counted.
        std::lock_guard lock(mu_);
        requests_.push_back(req);
    }
    Response res = Answer(req);
    // Slept in slices of 10 ms so that a stop is noticed quickly; a delay of 25 ms takes three
    // slices.
    for (int waited = 0; waited < res.delayMs && !stop_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string out = "HTTP/1.1 " + std::to_string(res.status) +
                      " X\r\nContent-Type: " + res.contentType +
                      "\r\nContent-Length: " + std::to_string(res.body.size()) +
                      "\r\nConnection: close\r\n\r\n" + res.body;
    ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
    ::close(c);
}

}  // namespace testing_http
