/*
 * Sends log lines through one shared spdlog logger to two sinks: a bounded buffer in memory that
 * keeps the text as logged, and a terminal sink on stderr that turns colour tags into terminal
 * colours. Buffered lines are numbered from 0. A reader takes NextSeq before an action and passes
 * it to Since or Contains to see only what was logged from then on.
 */
#include "engine/log.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine::log {
namespace {

// The lines kept for the automation port and the tests: the latest, within both bounds. A long
// session logs every server message; its lines must not pile up game after game.
constexpr size_t kKeepLines = 20000;
// Counts the characters of the texts alone, 1048576 bytes, not the Line objects around them.
constexpr size_t kKeepBytes = 1 << 20;

// The ANSI colour of a tag's colour name; empty for a name the terminal has no colour for.
std::string_view AnsiColour(std::string_view name) {
    // Names match exactly, letter case included. Orange shares the code of yellow and purple that
    // of magenta.
    static const std::pair<std::string_view, std::string_view> colours[] = {
        {"black", "\033[30m"},  {"red", "\033[31m"},    {"green", "\033[32m"},
        {"yellow", "\033[33m"}, {"blue", "\033[34m"},   {"magenta", "\033[35m"},
        {"cyan", "\033[36m"},   {"white", "\033[37m"},  {"grey", "\033[90m"},
        {"gray", "\033[90m"},   {"orange", "\033[33m"}, {"purple", "\033[35m"}};
    for (auto [n, code] : colours)
        if (n == name) return code;
    return {};
}

}  // namespace

// With colour, "<color=blue>Send : </color>ok" gets the blue code before "Send : " and the reset
// code after it; without colour it becomes "Send : ok".
std::string RenderColourTags(std::string_view text, bool colour) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 7, "<color=") == 0) {
            size_t close = text.find('>', i);
            // An opening tag that never closes with '>' falls through and is copied as plain text.
            if (close != std::string_view::npos) {
                std::string_view name = text.substr(i + 7, close - i - 7);
                if (colour) out += AnsiColour(name);
                i = close + 1;
                continue;
            }
        }
        if (text.compare(i, 8, "</color>") == 0) {
            // The reset ends all colouring, so after a nested tag the outer colour does not come
            // back.
            if (colour) out += "\033[0m";
            i += 8;
            continue;
        }
        out += text[i++];
    }
    return out;
}

namespace {

// mutex_ belongs to base_sink, which already holds it when it calls sink_it_. The readers here
// must lock it themselves, while sink_it_ must not, as a std::mutex cannot be locked twice by one
// thread.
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
        // Critical messages count as Error, warnings as Info.
        const Level level = msg.level >= spdlog::level::err     ? Level::Error
                            : msg.level <= spdlog::level::debug ? Level::Debug
                                                                : Level::Info;
        // The payload is only a view, so the text is copied. Numbers keep rising when old lines
        // are dropped, so a sequence number taken earlier stays valid.
        Line line{next_++, level, std::string(msg.payload.data(), msg.payload.size())};
        bytes_ += line.text.size();
        lines_.push_back(std::move(line));
        // The newest line stays even if it alone exceeds the byte bound. With 1000000 bytes kept,
        // a line of 100000 pushes out the oldest until the total is at most 1048576.
        while (lines_.size() > 1 && (lines_.size() > kKeepLines || bytes_ > kKeepBytes)) {
            bytes_ -= lines_.front().text.size();
            lines_.pop_front();
        }
    }
    void flush_() override {}

  private:
    std::deque<Line> lines_;
    size_t bytes_ = 0;  // of the kept lines' texts
    uint64_t next_ = 0;
};

// The terminal: lines keep their text everywhere else (tests and the automation port read the
// rich-text colour tags of the traffic lines), but a terminal shows "<color=blue>Send :
// </color>" as coloured text where it can show colour, and without the tags where it cannot.
class TerminalSink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    TerminalSink() { out_->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v"); }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string_view text(msg.payload.data(), msg.payload.size());
        if (text.find("<color=") == std::string_view::npos && text.find("</color>") == text.npos) {
            out_->log(msg);
            return;
        }
        const std::string shown = RenderColourTags(text, out_->should_color());
        spdlog::details::log_msg copy = msg;
        // The payload does not own its text: `shown` must live until the log call below returns.
        // Time and level come from the original message.
        copy.payload = shown;
        out_->log(copy);
    }
    void flush_() override { out_->flush(); }

  private:
    // The variant without a lock of its own is enough, since the mutex of the enclosing sink
    // already covers the calls made from sink_it_ and flush_.
    std::shared_ptr<spdlog::sinks::stderr_color_sink_st> out_ =
        std::make_shared<spdlog::sinks::stderr_color_sink_st>();
};

struct State {
    std::shared_ptr<BufferSink> buffer = std::make_shared<BufferSink>();
    std::shared_ptr<TerminalSink> console = std::make_shared<TerminalSink>();
    std::shared_ptr<spdlog::logger> logger;

    State() {
        logger = std::make_shared<spdlog::logger>("ludo", spdlog::sinks_init_list{buffer, console});
        // The logger filters before its sinks do, so it must let debug lines through for the
        // buffer; the console then drops them by its own level.
        logger->set_level(spdlog::level::debug);
        console->set_level(spdlog::level::info);
    }
};

State& S() {
    // Built on the first call, so logging already works while other static objects are being
    // constructed.
    static State state;
    return state;
}

}  // namespace

spdlog::logger& Logger() {
    return *S().logger;
}
std::shared_ptr<spdlog::logger> SharedLogger() {
    return S().logger;
}
std::vector<Line> Since(uint64_t since) {
    return S().buffer->Since(since);
}
uint64_t NextSeq() {
    return S().buffer->Next();
}

// Searches a copy of the kept lines, so a line already dropped from the buffer is not found. An
// empty fragment matches any line.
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

// Affects the terminal alone; the buffer goes on collecting. Switching on returns to info, so
// debug lines stay hidden there.
void SetConsole(bool on) {
    S().console->set_level(on ? spdlog::level::info : spdlog::level::off);
}

bool ShownOnConsole(Level level) {
    const auto l = level == Level::Error   ? spdlog::level::err
                   : level == Level::Debug ? spdlog::level::debug
                                           : spdlog::level::info;
    return S().console->should_log(l);
}

}  // namespace engine::log
