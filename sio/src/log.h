// The library's log lines all start with "sio: " so they are easy to pick out of the game's log.
#pragma once

#include <spdlog/spdlog.h>

#define SIO_LOG_DEBUG(...) spdlog::debug("sio: " __VA_ARGS__)
#define SIO_LOG_INFO(...) spdlog::info("sio: " __VA_ARGS__)
#define SIO_LOG_WARN(...) spdlog::warn("sio: " __VA_ARGS__)
