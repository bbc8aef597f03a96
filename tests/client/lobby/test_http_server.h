/*
 * Each accepted connection carries one request: a worker thread reads it, records it, passes it to
 * the handler and writes the reply, after which the connection closes. The handler may therefore
 * run on several threads at once, and whatever it captures must outlive the server. A test
 * constructs Server, builds addresses with Url and reads Requests for what arrived. The free
 * functions build PNG bytes in memory for use as response bodies.
 */
#pragma once

// A small HTTP/1.1 server on a loopback port for the tests of the web services: each request is
// answered by a handler on its own thread, so an answer may come late (or never, for a time-out).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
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
    // Waited after the handler has returned, in whole steps of 10 ms: 25 gives three sleeps, so
    // about 30 ms.
    int delayMs = 0;
};

class Server {
  public:
    explicit Server(std::function<Response(const Request&)> handler)
        : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        // The port was left at 0, so the system picked a free one; it has to be read back before
        // Url can name it.
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Started in the body, not the initialiser list: the loop uses mu_ and workers_, which are
        // declared after accept_ and must already be constructed.
        accept_ = std::thread([this] { AcceptLoop(); });
    }
    ~Server() {
        // Set before the socket is shut down, so that the accept loop ends and a worker sitting
        // out a delay stops waiting. The accept thread is joined before the workers because it is
        // the one that adds to workers_.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        accept_.join();
        std::lock_guard lock(mu_);
        for (auto& t : workers_) t.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::vector<Request> Requests() {
        std::lock_guard lock(mu_);
        return requests_;
    }

  private:
    void AcceptLoop() {
        while (!stop_) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard lock(mu_);
            workers_.emplace_back([this, c] { Serve(c); });
        }
    }
    void Serve(int c) {
        std::string in;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        // One recv may bring part of the header, or the header with some of the body, so bytes
        // collect until the blank line appears.
        while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return (void)::close(c);
            in.append(buf, size_t(n));
        }
        Request req;
        // "GET /a HTTP/1.1" has its spaces at 3 and 6, which gives the method "GET" and the path
        // "/a".
        size_t sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
        req.method = in.substr(0, sp1);
        req.path = in.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t length = 0;
        // The position test keeps the same words inside a body from being read as the header.
        // Without a length the body counts as empty.
        if (size_t cl = in.find("Content-Length: "); cl != std::string::npos && cl < headerEnd)
            length = std::stoul(in.substr(cl + 16));
        while (in.size() < headerEnd + 4 + length) {
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, size_t(n));
        }
        req.body = in.substr(headerEnd + 4);
        {
            std::lock_guard lock(mu_);
            // Recorded before the handler runs, so Requests also shows a request whose answer is
            // still being delayed.
            requests_.push_back(req);
        }
        Response res = handler_(req);
        for (int waited = 0; waited < res.delayMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string out = "HTTP/1.1 " + std::to_string(res.status) +
                          " X\r\nContent-Type: " + res.contentType +
                          "\r\nContent-Length: " + std::to_string(res.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + res.body;
        ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
        ::close(c);
    }

    std::function<Response(const Request&)> handler_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread accept_;
    std::mutex mu_;
    std::vector<std::thread> workers_;
    std::vector<Request> requests_;
};

// A PNG header of the given size (signature and IHDR chunk only: it does not decode).
inline std::string PngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](uint32_t v) {
        s += char(v >> 24);
        s += char(v >> 16);
        s += char(v >> 8);
        s += char(v);
    };
    // The IHDR length counts the body alone: two 4-byte sizes and 5 more bytes make 13.
    be32(13);
    s += "IHDR";
    be32(w);
    be32(h);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);
    return s;
}

// A whole, decodable PNG of one colour (RGBA, zlib with stored blocks).
inline std::string Png(uint32_t w, uint32_t h, uint32_t rgba = 0x3b82f6ff) {
    auto crc32 = [](const std::string& data) {
        uint32_t c = 0xffffffffu;
        for (unsigned char b : data) {
            c ^= b;
            // Subtracting the low bit from 0 gives a mask of all ones or all zeros, so the
            // polynomial is applied only when that bit is set.
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
        }
        return c ^ 0xffffffffu;
    };
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& body) {
        return be32(uint32_t(body.size())) + type + body + be32(crc32(type + body));
    };
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        // Every row starts with a filter byte of 0 (no filtering), so raw holds h * (1 + 4 * w)
        // bytes.
        raw += '\0';
        for (uint32_t x = 0; x < w; ++x) raw += be32(rgba);
    }
    std::string z("\x78\x01", 2);
    // A stored block has a 16-bit length, hence the 65535 limit: a 128 x 128 picture has 65664 raw
    // bytes and takes blocks of 65535 and 129. The test for 0 still writes one empty final block
    // when there are no rows.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z += char(last ? 1 : 0);
        // The length goes low byte first, followed by its complement, unlike the big-endian
        // numbers elsewhere in a PNG.
        z += char(n & 0xff);
        z += char(n >> 8);
        z += char(~n & 0xff);
        z += char((~n >> 8) & 0xff);
        z += raw.substr(at, n);
        if (last) break;
    }
    // The zlib trailer is an Adler-32 of the uncompressed bytes, so it runs over raw and not over
    // z.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    z += be32((b << 16) | a);
    std::string ihdr = be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) +
           chunk("IEND", "");
}

}  // namespace testing_http
