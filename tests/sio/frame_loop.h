// A stand-in for the game's frame loop: polls the client and records what its callbacks saw.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sio/client.h>

namespace sio_test {

using Clock = std::chrono::steady_clock;

struct Happening {
    std::string kind;         // "connect", "disconnect", "connect_error", or "event"
    std::string text;         // sid, reason or event name
    sio::Json value;          // event arguments or the error payload
    Clock::time_point at;     // when its callback ran
    Clock::time_point since;  // when the poll before the one that brought it began: it came later
    std::thread::id thread;
};

class FrameLoop {
  public:
    explicit FrameLoop(const std::string& url, sio::Options options = {})
        : client_(url, std::move(options)) {
        client_.onConnect([this] { add("connect", client_.id()); });
        client_.onDisconnect([this](const std::string& reason) { add("disconnect", reason); });
        client_.onConnectError([this](const sio::Json& error) { add("connect_error", {}, error); });
    }

    sio::Client& client() { return client_; }
    const std::vector<Happening>& seen() const { return seen_; }

    void listen(const std::string& event) {
        client_.on(event, [this, event](const sio::Json& args) { add("event", event, args); });
    }

    // Runs frames (poll + 1 ms) until `done` holds or the time is up.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            previousPoll_ = thisPoll_;
            thisPoll_ = Clock::now();
            client_.poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    void runFor(std::chrono::milliseconds span) {
        runUntil([] { return false; }, span);
    }

    int count(const std::string& kind, const std::string& text = {}) const {
        int n = 0;
        for (const auto& h : seen_)
            if (h.kind == kind && (text.empty() || h.text == text)) ++n;
        return n;
    }
    bool waitFor(const std::string& kind, const std::string& text = {}, int atLeast = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return runUntil([&] { return count(kind, text) >= atLeast; }, limit);
    }
    const Happening* last(const std::string& kind, const std::string& text = {}) const {
        for (auto it = seen_.rbegin(); it != seen_.rend(); ++it)
            if (it->kind == kind && (text.empty() || it->text == text)) return &*it;
        return nullptr;
    }

  private:
    void add(std::string kind, std::string text, sio::Json value = nullptr) {
        seen_.push_back({std::move(kind), std::move(text), std::move(value), Clock::now(),
                         previousPoll_, std::this_thread::get_id()});
    }

    // A busy machine can hold the frame loop back between polls: what a poll brings happened
    // somewhere between the poll before it and its callback.
    Clock::time_point previousPoll_ = Clock::now();
    Clock::time_point thisPoll_ = previousPoll_;
    std::vector<Happening> seen_;
    sio::Client client_;  // last: destroyed first, while seen_ still exists
};

}  // namespace sio_test
