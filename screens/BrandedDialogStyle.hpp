#pragma once
#include <optional>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::ui {
class Button;
class Label;
class View;
}  // namespace velk::ui

namespace velk {

// The look the kind chooser and the audio dialog share, from the configuration's branding.
class BrandedDialogStyle {
public:
    static constexpr double kTitleFontSize = 19;

    // The dialog takes the agent's background (black in the dark theme); the title the main-title colour and
    // the bold face of `family` when it names an installed one; the close control `closeIcon` tinted with the
    // title colour, or no image without one.
    static void apply(ui::View& dialog, ui::Label& title, ui::Button& close, const base::Value& branding, bool isDark,
                      const std::string& family, const std::optional<gfx::Image>& closeIcon);
};

}  // namespace velk
