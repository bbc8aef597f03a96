/*
 * Reads the system clock, so the result jumps when that is reset.
 */
#include "client/core/k.h"

#include <chrono>

namespace client {

int64_t K::Time() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace client
