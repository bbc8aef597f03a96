#pragma once

// The game's log: info and error lines through spdlog, mirrored into a numbered in-memory buffer
// that tests and the automation port read back. Debug lines (the transport's chatter: heartbeats,
// each attempt of a reconnection) go to the buffer only, not to the terminal.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine::log {

enum class Level { Info, Error, Debug };

struct Line {
    uint64_t seq;
    Level level;
    std::string text;
};

// The logger every part of the game writes to; set up on first use.
spdlog::logger& Logger();
// The same logger shared, to be made spdlog's default one (so a library's lines go through it).
std::shared_ptr<spdlog::logger> SharedLogger();

template <typename... Args>
void Info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().info(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void Debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().debug(fmt, std::forward<Args>(args)...);
}
template <typename... Args>
void Error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().error(fmt, std::forward<Args>(args)...);
}
inline void InfoText(const std::string& text) {
    Logger().info("{}", text);
}
inline void ErrorText(const std::string& text) {
    Logger().error("{}", text);
}

// Lines with sequence number >= since (the buffer keeps the newest lines only).
std::vector<Line> Since(uint64_t since);
// The sequence number the next line will get.
uint64_t NextSeq();
// True when a line at or after `since` holds `fragment` (and has the level, when given).
bool Contains(const std::string& fragment, uint64_t since = 0);
bool Contains(Level level, const std::string& fragment, uint64_t since = 0);
// Quiets the console copy (the buffer keeps everything); tests use it to keep output short.
void SetConsole(bool on);
// Whether a line of `level` shows on the terminal (debug lines never do).
bool ShownOnConsole(Level level);

// A line as the terminal shows it: each "<color=NAME>" ... "</color>" tag becomes the terminal's
// colour code when `colour` is set, and is left out otherwise; the rest of the text is kept.
std::string RenderColourTags(std::string_view text, bool colour);

}  // namespace engine::log
