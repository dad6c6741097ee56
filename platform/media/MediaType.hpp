#pragma once

namespace velk::media {

enum class MediaType { video, audio };

}  // namespace velk::media
