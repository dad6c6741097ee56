#pragma once
#include <string>

namespace velk {

// "mm:ss" of the whole seconds (truncated), hours dropped: 65.4 reads 01:05, 3725 reads 02:05. A time that
// is no finite number, or below zero, reads 00:00.
std::string minutesAndSeconds(double seconds);

}  // namespace velk
