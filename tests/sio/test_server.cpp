/*
 * Runs a real server as a child process and provides loopback ports that never answer. The
 * constructor spawns the child with its stdout on a pipe and blocks until the line with the port
 * arrives, so a constructed TestServer can be connected to at once. After that the child is
 * steered by signals through pid_, which is -1 once the child has been reaped. The socket helpers
 * let the kernel pick the port, so tests do not compete for fixed numbers.
 */
#include "test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

namespace sio_test {

const char* name(ServerKind kind) {
    return kind == ServerKind::node ? "node" : "python";
}

namespace {

// Reads "listening PORT" from the child's stdout within the time limit.
int readPort(int fd, std::chrono::milliseconds limit) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waiting in slices of 50 ms lets the loop look at the deadline again while the child
        // stays silent.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char c;
        ssize_t n = ::read(fd, &c, 1);
        // End of file means the child closed its output or exited, so waiting on is pointless. The
        // result 0 stands for no port.
        if (n <= 0) break;
        if (c == '\n') {
            if (line.rfind("listening ", 0) == 0) return std::stoi(line.substr(10));
            line.clear();
        } else {
            line += c;
        }
    }
    return 0;
}

}  // namespace

TestServer::TestServer(ServerKind kind, std::vector<std::string> args, int port) {
    std::vector<std::string> argv;
    if (kind == ServerKind::node)
        argv = {SIO_TEST_NODE, SIO_TEST_NODE_SERVER};
    else
        argv = {SIO_TEST_PYTHON, SIO_TEST_PYTHON_SERVER};
    argv.push_back("--port");
    argv.push_back(std::to_string(port));
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // These pointers lead into the strings of argv, which must not change until the spawn is done.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int out[2];
    // Both ends close on exec, so the child keeps only the copy that dup2 puts on its stdout.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    int rc = posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        throw std::runtime_error(std::string("cannot start ") + cargv[0]);
    }
    // The parent's write end is closed by now; otherwise a child that dies early would never show
    // as end of file.
    port_ = readPort(out[0], std::chrono::seconds(15));
    ::close(out[0]);
    if (port_ == 0) {
        // A throwing constructor gets no destructor call, so the child has to be ended here.
        kill();
        throw std::runtime_error(std::string(name(kind)) + " test server did not start");
    }
}

TestServer::~TestServer() {
    // A stopped child would not act on SIGTERM, hence SIGCONT goes first.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    // A server that ignores SIGTERM within two seconds is killed.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        ::usleep(10000);
    }
    kill();
}

void TestServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    reap();
}

void TestServer::reap() {
    ::waitpid(pid_, nullptr, 0);
    // Makes a second kill() and the destructor do nothing, so no signal goes to a pid that may be
    // in use again.
    pid_ = -1;
}

void TestServer::pause() {
    ::kill(pid_, SIGSTOP);
}
void TestServer::resume() {
    ::kill(pid_, SIGCONT);
}

namespace {

// Port 0 asks the kernel for a free port, and getsockname reads back which one it chose. The
// caller owns the descriptor.
int boundSocket(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("bind failed");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

SilentListener::SilentListener() {
    fd_ = boundSocket(port_);
    ::listen(fd_, 16);
}

SilentListener::~SilentListener() {
    ::close(fd_);
}

int closedPort() {
    int port = 0;
    int fd = boundSocket(port);
    ::close(fd);  // bound but never listened on: nothing answers there
    return port;
}

}  // namespace sio_test
