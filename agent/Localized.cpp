/*
 * Looks the key up in the framework's "<lang>.lproj" folder under "strings". The main bundle is
 * used only when that folder is missing, not when the key is missing from it.
 */
#include <velk/agent/Localized.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/gfx/Bundle.hpp>

namespace velk {
namespace {

constexpr const char* kStringsFolder = "strings";

}  // namespace

std::string localized(std::string_view key) {
    std::string language = AppManager::shared().languageCode;
    if (language.empty()) {
        language = "en";
    }
    const std::string text(key);
    if (auto folder = gfx::Bundle::framework().pathForDirectory(language, "lproj", kStringsFolder)) {
        return gfx::Bundle(*folder).localizedString(text);
    }
    return gfx::Bundle::main().localizedString(text);
}

}  // namespace velk
