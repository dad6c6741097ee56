#pragma once
#include <string>

#include <velk/base/Error.hpp>
#include <velk/media/MediaProbe.hpp>

namespace velk::media::internal {

// Decodes every packet of the file's main picture and sound tracks into `probe`; false (error set) when the
// file cannot be read or a track has no decoder.
bool decodeWhole(const std::string& path, MediaProbe* probe, base::Error* error);

}  // namespace velk::media::internal
