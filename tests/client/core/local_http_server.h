/*
 * One background thread accepts connections and answers them one at a time, closing each after its
 * reply. The test thread changes replies and reads counts while it runs, so both maps are used
 * only under mu_.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the configuration tests: fixed replies
// by path, and a count of the requests each path received.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class LocalHttpServer {
  public:
    LocalHttpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname reads back below. The socket
        // listens before the thread starts, so port() can be used as soon as the constructor
        // returns.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }
    ~LocalHttpServer() {
        stop_ = true;
        // Joined before the socket is closed, so that Loop() never polls a closed descriptor.
        thread_.join();
        ::close(fd_);
    }

    int port() const { return port_; }
    void SetReply(const std::string& path, int status, const std::string& body) {
        std::lock_guard l(mu_);
        replies_[path] = {status, body};
    }
    int Count(const std::string& path) {
        std::lock_guard l(mu_);
        return counts_[path];
    }

  private:
    void Loop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets the loop notice stop_ even when no client connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c >= 0) Serve(c);
        }
    }
    void Serve(int c) {
        std::string req;
        char buf[4096];
        // Reads up to the blank line that ends the headers. The whole text is searched each time,
        // so an end mark split over two reads is still found. A client silent for two seconds ends
        // the wait.
        while (req.find("\r\n\r\n") == std::string::npos) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) break;
            ssize_t n = ::read(c, buf, sizeof buf);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
        }
        std::string path;
        if (auto sp = req.find(' '); sp != std::string::npos) {
            auto sp2 = req.find(' ', sp + 1);
            // The text between the first two spaces: "GET /probe HTTP/1.1" gives "/probe".
            path = req.substr(sp + 1, sp2 - sp - 1);
        }
        std::pair<int, std::string> reply{404, "not found"};
        {
            std::lock_guard l(mu_);
            // Unknown paths are counted too, though they get the 404. The reply is copied under
            // the lock and sent after it is released, so a slow client does not block the test
            // thread.
            ++counts_[path];
            if (auto it = replies_.find(path); it != replies_.end()) reply = it->second;
        }
        std::string out = "HTTP/1.1 " + std::to_string(reply.first) +
                          " X\r\nContent-Type: application/json\r\nContent-Length: " +
                          std::to_string(reply.second.size()) + "\r\nConnection: close\r\n\r\n" +
                          reply.second;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Started in the constructor's body, when the members declared below it are already built.
    std::thread thread_;
    std::mutex mu_;
    std::map<std::string, std::pair<int, std::string>> replies_;
    std::map<std::string, int> counts_;
};
