#pragma once

// Runs connection_server.js (the real socket.io server), or another script of this folder that
// prints "listening PORT" first, as a child process: commands go to its stdin, its event lines
// are collected from its stdout by a reader thread.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class ConnectionServer {
  public:
    // Listens on `host` (an address of this machine), on a free port; `script` (a file of this
    // folder) gets `args` after the host.
    explicit ConnectionServer(const std::string& host = "127.0.0.1",
                              const std::string& script = "connection_server.js",
                              std::vector<std::string> args = {}) {
        std::vector<std::string> argv{"node", std::string(LUDO_TEST_DIR) + "/" + script, host};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execvp("node", cargv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = ::fdopen(in[1], "w");
        stdoutFd_ = out[0];
        reader_ = std::thread([this] { Read(); });
        std::string first = WaitLine("listening", 10);
        if (first.empty()) throw std::runtime_error(script + " did not start");
        port_ = std::stoi(first.substr(10));
    }
    ~ConnectionServer() {
        if (stdin_) std::fclose(stdin_);
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        reader_.join();
        ::close(stdoutFd_);
    }

    int port() const { return port_; }
    void Command(const std::string& line) {
        std::fputs((line + "\n").c_str(), stdin_);
        // A stream on a pipe is buffered; without the flush the command could stay in this
        // process.
        std::fflush(stdin_);
    }
    // How many lines so far start with `prefix`.
    int Count(const std::string& prefix) {
        std::lock_guard l(mu_);
        int n = 0;
        for (const auto& s : lines_)
            if (s.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    std::vector<std::string> Lines(const std::string& prefix) {
        std::lock_guard l(mu_);
        std::vector<std::string> out;
        for (const auto& s : lines_)
            if (s.rfind(prefix, 0) == 0) out.push_back(s);
        return out;
    }
    // Waits until `count` lines start with `prefix`; false on time-out.
    bool WaitCount(const std::string& prefix, int count, double seconds) {
        std::unique_lock l(mu_);
        // The condition is tested before sleeping, so lines that came earlier count; the mutex is
        // released during the wait, which lets the reader append.
        return cv_.wait_for(l, std::chrono::duration<double>(seconds), [&] {
            int n = 0;
            for (const auto& s : lines_)
                if (s.rfind(prefix, 0) == 0) ++n;
            return n >= count;
        });
    }

  private:
    std::string WaitLine(const std::string& prefix, double seconds) {
        if (!WaitCount(prefix, 1, seconds)) return {};
        return Lines(prefix).front();
    }
    void Read() {
        std::string buf;
        char chunk[1024];
        for (;;) {
            ssize_t n = ::read(stdoutFd_, chunk, sizeof chunk);
            if (n <= 0) break;
            buf.append(chunk, static_cast<size_t>(n));
            size_t nl;
            // One read may bring several lines or half of one; the unfinished rest stays in buf
            // for the next read.
            while ((nl = buf.find('\n')) != std::string::npos) {
                std::lock_guard l(mu_);
                lines_.push_back(buf.substr(0, nl));
                buf.erase(0, nl + 1);
                cv_.notify_all();
            }
        }
    }

    pid_t pid_ = -1;
    int port_ = 0;
    FILE* stdin_ = nullptr;
    int stdoutFd_ = -1;
    std::thread reader_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::string> lines_;
};
