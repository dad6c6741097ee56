/*
 * Styles a dialog from the branding colours: its background, the title's colour and font, and a
 * close button tinted to match the title.
 */
#include <velk/screens/BrandedDialogStyle.hpp>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/screens/FieldStyle.hpp>
#include <velk/screens/ImageTint.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>

namespace velk {

void BrandedDialogStyle::apply(ui::View& dialog, ui::Label& title, ui::Button& close, const base::Value& branding,
                               bool isDark, const std::string& family, const std::optional<gfx::Image>& closeIcon) {
    using Doc = ConfigurationDocument;
    const gfx::Color background = FieldStyle::brandingColor(branding, Doc::kBrandingAgentBg);
    dialog.setBackgroundColor(isDark ? gfx::Color::black() : background);
    const gfx::Color titleColor = FieldStyle::brandingColor(branding, Doc::kBrandingMainTitle);
    title.setTextColor(titleColor);
    // An empty family skips the font lookup, and when the bold face is not found the title keeps
    // the font it has.
    if (const auto font = family.empty() ? std::nullopt : gfx::Font::named(family + "-Bold", kTitleFontSize)) {
        title.setFont(*font);
    }
    close.setTintColor(titleColor);
    // Without closeIcon the button's image is cleared rather than left as it was.
    close.setImage(closeIcon ? std::optional<gfx::Image>(tinted(*closeIcon, titleColor)) : std::nullopt);
}

}  // namespace velk
