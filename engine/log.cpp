#include "engine/log.h"

#include <deque>
#include <memory>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine::log {
namespace {

constexpr size_t kKeepLines = 20000;

class BufferSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<Line> Since(uint64_t since) {
        std::lock_guard lock(mutex_);
        std::vector<Line> out;
        for (const Line& l : lines_)
            if (l.seq >= since) out.push_back(l);
        return out;
    }
    uint64_t Next() {
        std::lock_guard lock(mutex_);
        return next_;
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        Line line{next_++, msg.level >= spdlog::level::err ? Level::Error : Level::Info,
                  std::string(msg.payload.data(), msg.payload.size())};
        lines_.push_back(std::move(line));
        if (lines_.size() > kKeepLines) lines_.pop_front();
    }
    void flush_() override {}

  private:
    std::deque<Line> lines_;
    uint64_t next_ = 0;
};

struct State {
    std::shared_ptr<BufferSink> buffer = std::make_shared<BufferSink>();
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;

    State() {
        logger = std::make_shared<spdlog::logger>("ludo", spdlog::sinks_init_list{buffer, console});
        logger->set_level(spdlog::level::info);
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    }
};

State& S() {
    static State state;
    return state;
}

}  // namespace

spdlog::logger& Logger() {
    return *S().logger;
}
std::vector<Line> Since(uint64_t since) {
    return S().buffer->Since(since);
}
uint64_t NextSeq() {
    return S().buffer->Next();
}

bool Contains(const std::string& fragment, uint64_t since) {
    for (const Line& l : Since(since))
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool Contains(Level level, const std::string& fragment, uint64_t since) {
    for (const Line& l : Since(since))
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}

void SetConsole(bool on) {
    S().console->set_level(on ? spdlog::level::trace : spdlog::level::off);
}

}  // namespace engine::log
