/*
 * Looks up the host's font family with a face suffix appended, giving nothing when the host set no
 * family.
 */
#include <velk/screens/HostFont.hpp>

#include <string>

#include <velk/agent/AppManager.hpp>

namespace velk {

std::optional<gfx::Font> hostFont(std::string_view suffix, double size) {
    const auto& family = AppManager::shared().fontName;
    if (!family || family->empty()) {
        return std::nullopt;
    }
    return gfx::Font::named(*family + std::string(suffix), size);
}

}  // namespace velk
