#pragma once
#include <string>

#include <velk/base/Error.hpp>

namespace velk::media::internal {

// Copies an MP4 byte for byte but with its index ("moov") moved ahead of the media and the media's
// offsets in the index adjusted, so the copy plays while it downloads. Padding boxes are left out,
// so the copy is never larger than the original.
bool copyWithIndexFirst(const std::string& input, const std::string& output, base::Error* error);

}  // namespace velk::media::internal
