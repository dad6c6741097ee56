#pragma once
#include <functional>

#include <velk/base/Error.hpp>
#include <velk/base/URL.hpp>

namespace velk::base {

// Reads of a file that others may be writing, made one at a time per process. The accessor runs, before
// coordinateReading returns, only when the item is a readable file.
class FileCoordinator {
public:
    // False, with the reason in `error`, when the accessor did not run.
    bool coordinateReading(const URL& url, const std::function<void(const URL&)>& accessor, Error* error = nullptr);
};

}  // namespace velk::base
