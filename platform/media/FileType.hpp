#pragma once

namespace velk::media {

// Containers the media layer writes: an MPEG-4 movie (.mp4) or an MPEG-4 sound file (.m4a).
enum class FileType { mp4, m4a };

}  // namespace velk::media
