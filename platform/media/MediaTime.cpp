/*
 * Implements rational media-time arithmetic: conversion to and from seconds, rescaling, comparison
 * by cross-multiplication, and addition or subtraction through one shared helper. Every operation
 * first checks isNumeric, so invalid and indefinite times never turn into numbers. Comparisons
 * involving them are false, arithmetic on them yields the invalid time, and convertScale returns
 * them unchanged.
 */
#include <velk/media/MediaTime.hpp>

#include <cmath>
#include <limits>
#include <numeric>

namespace velk::media {

namespace {

// Exact sum or difference on the common timescale, falling back to microseconds when it would overflow.
MediaTime combine(const MediaTime& a, const MediaTime& b, int sign) {
    if (!a.isNumeric() || !b.isNumeric()) return MediaTime::invalid();
    // The least common multiple lets both values be expressed exactly; e.g. timescales 600 and
    // 44100 give 88200, so 600-tick values scale by 147 and 44100-tick values by 2.
    const std::int64_t common = std::lcm<std::int64_t>(a.timescale, b.timescale);
    // The exact result is kept only when the common timescale fits int32 and the 128-bit sum fits
    // int64; otherwise precision is traded for range.
    if (common <= std::numeric_limits<std::int32_t>::max()) {
        __int128 sum = static_cast<__int128>(a.value) * (common / a.timescale) +
                       sign * static_cast<__int128>(b.value) * (common / b.timescale);
        if (sum <= std::numeric_limits<std::int64_t>::max() && sum >= std::numeric_limits<std::int64_t>::min()) {
            return MediaTime::make(static_cast<std::int64_t>(sum), static_cast<std::int32_t>(common));
        }
    }
    // The fallback adds the two times as doubles and rounds the result to whole microseconds.
    return MediaTime::withSeconds(a.seconds() + sign * b.seconds(), 1'000'000);
}

}  // namespace

MediaTime MediaTime::withSeconds(double seconds, std::int32_t timescale) {
    if (!std::isfinite(seconds) || timescale <= 0) return invalid();
    // llround rounds half away from zero; e.g. 0.5 s at timescale 3 is 1.5 ticks, stored as 2.
    return make(std::llround(seconds * timescale), timescale);
}

double MediaTime::seconds() const {
    if (!isNumeric()) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(value) / timescale;
}

MediaTime MediaTime::convertScale(std::int32_t newTimescale) const {
    // A non-numeric time, or a timescale that is not positive, comes back unchanged rather than
    // invalid.
    if (!isNumeric() || newTimescale <= 0) return *this;
    const __int128 scaled = static_cast<__int128>(value) * newTimescale;
    // Round half away from zero, as a clock reading would.
    const __int128 half = timescale / 2;
    // Integer division truncates toward zero, so adding or subtracting half a tick first gives
    // rounding; e.g. value 1 at timescale 3 moved to timescale 2 gives (2+1)/3 = 1, and value -1
    // gives (-2-1)/3 = -1.
    const __int128 rounded = scaled >= 0 ? (scaled + half) / timescale : (scaled - half) / timescale;
    return make(static_cast<std::int64_t>(rounded), newTimescale);
}

bool operator==(const MediaTime& a, const MediaTime& b) {
    if (!a.isNumeric() || !b.isNumeric()) return false;
    // Cross-multiplying in 128 bits compares the fractions exactly, so 1/2 equals 300/600 without
    // rescaling either.
    return static_cast<__int128>(a.value) * b.timescale == static_cast<__int128>(b.value) * a.timescale;
}

bool operator<(const MediaTime& a, const MediaTime& b) {
    if (!a.isNumeric() || !b.isNumeric()) return false;
    return static_cast<__int128>(a.value) * b.timescale < static_cast<__int128>(b.value) * a.timescale;
}

MediaTime operator-(const MediaTime& a, const MediaTime& b) {
    return combine(a, b, -1);
}

MediaTime operator+(const MediaTime& a, const MediaTime& b) {
    return combine(a, b, +1);
}

}  // namespace velk::media
