#pragma once

namespace velk {

// Declared for uploads, without fields or use: the submission's exchanges upload every file.
class AWSS3Uploader {};

}  // namespace velk
