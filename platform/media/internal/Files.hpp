#pragma once
#include <string>

#include <velk/base/Error.hpp>

namespace velk::media::internal {

// True when the folder that would hold `path` exists and can be written; otherwise the reason.
bool folderAcceptsFile(const std::string& path, base::Error* error);

}  // namespace velk::media::internal
