#pragma once
#include <string>

#include "support/ManualMainLoop.hpp"

namespace velk::testing {

// An .m4a of a generated tone, `seconds` long, recorded on the manual clock.
void writeTone(const std::string& path, double seconds, ManualMainLoop& loop);
// An .mp4 of a plain blue picture, 64 x 48, at 10 frames a second.
void writeMovie(const std::string& path, int frames);

}  // namespace velk::testing
