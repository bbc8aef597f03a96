/*
 * Computes the wait before each reconnection attempt. next() hands the stored settings, the
 * running attempt count and one random draw to the static duration(), which keeps no state, so the
 * same draw gives the same wait.
 */
#include "backoff.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace sio::detail {

Backoff::Backoff(std::chrono::milliseconds delay, std::chrono::milliseconds max, double factor,
                 std::function<double()> random)
    : delay_(delay), max_(max), factor_(factor), random_(std::move(random)) {
    if (!random_) {
        random_ = [engine = std::mt19937_64{std::random_device{}()}]() mutable {
            return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
        };
    }
}

std::chrono::milliseconds Backoff::next() {
    // The count is passed before it grows, so the first wait uses exponent 0.
    return duration(delay_, max_, factor_, attempts_++, random_());
}

std::chrono::milliseconds Backoff::duration(std::chrono::milliseconds delay,
                                            std::chrono::milliseconds max, double factor,
                                            std::int64_t attempt, double rand) {
    // Past 2^60 the cap has long won; bounding the exponent keeps every value finite (the
    // JavaScript original reaches Infinity * 0 = NaN there and retries with no wait at all).
    double base = static_cast<double>(delay.count()) *
                  std::pow(2.0, static_cast<double>(std::min<std::int64_t>(attempt, 60)));
    if (factor > 0) {
        double deviation = std::floor(rand * factor * base);
        // The first decimal digit of the draw picks the direction, even meaning shorter. With
        // delay 1000, factor 0.5, attempt 2 and draw 0.75, base is 4000, the deviation 1500, and
        // digit 7 gives 5500, which a max of 5000 then cuts.
        base = (static_cast<std::int64_t>(std::floor(rand * 10)) % 2 == 0) ? base - deviation
                                                                           : base + deviation;
    }
    double ceiling = std::max(0.0, static_cast<double>(max.count()));
    double capped = std::min(std::max(base, 0.0), ceiling);
    return std::chrono::milliseconds(static_cast<std::int64_t>(capped));
}

}  // namespace sio::detail
