/*
 * Loads named images at the main screen's scale. One function reads only the framework's bundle;
 * the other tries the host's main bundle first and falls back to the framework.
 */
#include <velk/capture/CaptureImages.hpp>

#include <velk/gfx/Bundle.hpp>
#include <velk/ui/Screen.hpp>

namespace velk {

std::optional<gfx::Image> frameworkImage(const std::string& name) {
    return gfx::Bundle::framework().image(name, ui::Screen::main().scale());
}

std::optional<gfx::Image> hostImage(const std::string& name) {
    // An image in the host's bundle takes precedence over the framework's image of the same name.
    if (auto image = gfx::Bundle::main().image(name, ui::Screen::main().scale())) {
        return image;
    }
    return frameworkImage(name);
}

}  // namespace velk
