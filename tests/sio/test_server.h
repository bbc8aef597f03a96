// Starts one of the real Socket.IO servers of this folder as a child process on a loopback port.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sio_test {

enum class ServerKind { node, python };

const char* name(ServerKind kind);

class TestServer {
  public:
    // port 0: the server picks a free one. Waits until it listens; throws if it does not.
    explicit TestServer(ServerKind kind, std::vector<std::string> args = {}, int port = 0);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const { return port_; }
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port_) + "/socket.io/"; }

    void kill();    // SIGKILL, like a crash: no close frames
    void pause();   // SIGSTOP: the server falls silent, pings included
    void resume();  // SIGCONT

  private:
    void reap();
    pid_t pid_ = -1;
    int port_ = 0;
};

// A loopback port with a listening socket that never accepts: the TCP handshake completes in the
// kernel, the WebSocket upgrade is never answered.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// A loopback port with nothing listening on it (connections are refused).
int closedPort();

}  // namespace sio_test
