#include <velk/capture/TimeText.hpp>

#include <cmath>
#include <cstdio>

namespace velk {

std::string minutesAndSeconds(double seconds) {
    // Beyond this the whole seconds no longer fit the integer; the text is meaningless there anyway.
    constexpr double kLargest = 9.0e18;
    const long long whole = std::isfinite(seconds) && seconds > 0 && seconds < kLargest ? static_cast<long long>(seconds) : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld", (whole / 60) % 60, whole % 60);
    return text;
}

}  // namespace velk
