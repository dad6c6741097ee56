/*
 * Makes a uniquely named temporary folder and removes it, with everything in it, on destruction.
 */
#include "support/TempDir.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <velk/base/FileManager.hpp>

namespace velk::testing {

TempDir::TempDir() {
    std::string pattern = base::FileManager::defaultManager().temporaryDirectory() + "/velk-test-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern ends up as the created path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("could not create a temporary folder from " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace velk::testing
