#pragma once
#include <optional>
#include <string_view>

namespace velk::devserver {

// Files built into the server, by their path under tools/devserver ("config.sample.json",
// "resources/animations/thanks-check.json", "resources/assets/logo.png").
std::optional<std::string_view> embeddedResource(std::string_view name);

}  // namespace velk::devserver
