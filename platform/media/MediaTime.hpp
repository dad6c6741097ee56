#pragma once
#include <cstdint>

namespace velk::media {

// A time as media clocks count it: value / timescale seconds. Invalid and indefinite times are kept apart
// from numbers, so an unknown duration never passes for zero.
struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 0;  // 0 marks the invalid time
    bool indefinite = false;

    static MediaTime make(std::int64_t value, std::int32_t timescale) { return {value, timescale, false}; }
    // Rounded to the nearest tick of the timescale; invalid for a non-finite number.
    static MediaTime withSeconds(double seconds, std::int32_t timescale);
    static MediaTime zero() { return {0, 1, false}; }
    static MediaTime invalid() { return {}; }
    static MediaTime indefiniteTime() { return {0, 0, true}; }

    bool isValid() const { return timescale > 0 || indefinite; }
    bool isNumeric() const { return timescale > 0 && !indefinite; }
    // Not a number for an invalid or indefinite time.
    double seconds() const;
    MediaTime convertScale(std::int32_t newTimescale) const;
};

// Ordered by seconds; non-numeric times compare unequal to everything.
bool operator==(const MediaTime& a, const MediaTime& b);
bool operator<(const MediaTime& a, const MediaTime& b);
MediaTime operator-(const MediaTime& a, const MediaTime& b);
MediaTime operator+(const MediaTime& a, const MediaTime& b);

}  // namespace velk::media
