// Reconnection delays, with the reference JavaScript client's formula so that both clients spread
// their retries alike: base = delay * 2^n, jittered by +-(rand * factor * base), capped at max.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace sio::detail {

class Backoff {
  public:
    // random: a draw in [0, 1); tests pass their own.
    Backoff(std::chrono::milliseconds delay, std::chrono::milliseconds max, double factor,
            std::function<double()> random = {});

    // The wait before the next attempt; counts the attempt.
    std::chrono::milliseconds next();
    void reset() { attempts_ = 0; }
    std::int64_t attempts() const { return attempts_; }

    // The formula itself, for attempt n with the given draw.
    static std::chrono::milliseconds duration(std::chrono::milliseconds delay,
                                              std::chrono::milliseconds max, double factor,
                                              std::int64_t attempt, double rand);

  private:
    std::chrono::milliseconds delay_, max_;
    double factor_;
    std::function<double()> random_;
    std::int64_t attempts_ = 0;
};

}  // namespace sio::detail
