/*
 * Reads the clock, converts it to local time with localtime_r and formats it, giving an empty
 * string when that conversion fails.
 */
#include "common/clock/local_time.h"

#include <ctime>

namespace lq::clock {

std::string local_timestamp_now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return {};
    char buffer[32];
    std::size_t size = std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(buffer, size);
}

}  // namespace lq::clock
