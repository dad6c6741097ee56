#include <velk/base/ProcessInfo.hpp>

#include <errno.h>

#include <string_view>

namespace velk::base {

ProcessInfo& ProcessInfo::shared() {
    static ProcessInfo instance;
    return instance;
}

std::string ProcessInfo::defaultApplicationId() {
    // Two hosts on one machine must not share a settings file, so each is named after its program.
    const std::string_view name = program_invocation_short_name ? program_invocation_short_name : "";
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) return "velk-host";
    return std::string(name);
}

}  // namespace velk::base
