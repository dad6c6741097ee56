#pragma once
#include <optional>
#include <string>

#include <velk/gfx/Image.hpp>

namespace velk {

// An image of the framework's bundle at the main screen's scale.
std::optional<gfx::Image> frameworkImage(const std::string& name);
// An image the host may supply in its main bundle; the framework's own drawing when it does not.
std::optional<gfx::Image> hostImage(const std::string& name);

}  // namespace velk
