#include <velk/base/Directories.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
    // A relative HOME is taken against the working folder now, so a later change of folder moves nothing.
    return absolutePath(base + "/" + ProcessInfo::shared().applicationId());
}

std::string absolutePath(std::string_view path) {
    if (path.empty()) return {};
    std::filesystem::path made(path);
    if (made.is_relative()) {
        // A working folder that is gone leaves the path relative rather than throwing.
        std::error_code failure;
        const std::filesystem::path folder = std::filesystem::current_path(failure);
        if (!failure) made = folder / made;
    }
    std::string normal = made.lexically_normal().string();
    if (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

}  // namespace velk::base
