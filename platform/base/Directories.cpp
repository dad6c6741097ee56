#include <velk/base/Directories.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include <velk/base/ProcessInfo.hpp>

namespace velk::base {

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

std::string applicationDirectory(const char* variable, const char* fallbackUnderHome) {
    // The XDG base directory rules ignore a relative value.
    const char* value = std::getenv(variable);
    std::string base = value && value[0] == '/' ? std::string(value) : homeDirectory() + "/" + fallbackUnderHome;
    return base + "/" + ProcessInfo::shared().applicationId();
}

}  // namespace velk::base
