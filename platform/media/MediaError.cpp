/*
 * Builds base::Error values in the media domain, carrying the enum's integer code.
 */
#include <velk/media/MediaError.hpp>

namespace velk::media {

base::Error mediaError(MediaErrorCode code, std::string description) {
    return {kMediaErrorDomain, static_cast<int>(code), std::move(description)};
}

}  // namespace velk::media
