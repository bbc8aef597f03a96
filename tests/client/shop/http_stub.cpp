/*
 * Runs a small HTTP server on its own thread. The constructor opens a loopback socket and starts
 * Serve, which takes one connection at a time, reads up to the blank line that ends the headers
 * and sends the current status and body. Reply and lastPath share their values with that thread
 * under the mutex, so a test can change the answer between requests.
 */
#include "http_stub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace shoptest {

HttpStub::HttpStub() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

HttpStub::~HttpStub() {
    stop_ = true;
    // The thread must have finished with the listening socket before it is closed.
    thread_.join();
    ::close(listenFd_);
}

void HttpStub::Reply(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mu_);
    status_ = status;
    body_ = std::move(body);
}

std::string HttpStub::lastPath() {
    std::lock_guard<std::mutex> lock(mu_);
    return lastPath_;
}

void HttpStub::Serve() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // Waiting at most 20 ms at a time lets the loop notice stop_ when no client connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            req.append(buf, static_cast<size_t>(n));
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(mu_);
            auto sp1 = req.find(' ');
            auto sp2 = req.find(' ', sp1 + 1);
            if (sp1 != std::string::npos && sp2 != std::string::npos)
                lastPath_ = req.substr(sp1 + 1, sp2 - sp1 - 1);
            reply = "HTTP/1.1 " + std::to_string(status_) +
                    " X\r\nContent-Type: application/json\r\n" +
                    "Content-Length: " + std::to_string(body_.size()) +
                    "\r\nConnection: close\r\n\r\n" + body_;
        }
        // Counted before the reply goes out, so a client that has its answer is already in the
        // count.
        ++requests_;
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
}

}  // namespace shoptest
