#pragma once

namespace velk {

// Named for video compression, without operations: the submission compresses a recording itself.
class VideoCompressionManager {};

}  // namespace velk
