/*
 * Styles the screenshot prompt through its interface-file outlets. The look-and-feel's primary
 * button background colour fills the take control, borders the cancel control and colours the back
 * caption. Both captions take the configured family's medium face. Each outlet is weak and is
 * skipped when it is gone.
 */
#include <velk/capture/ViewTakeScreenshot.hpp>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/ViewHelpers.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>

namespace velk {
namespace {

constexpr double kCornerRadius = 5;
constexpr double kCaptionFontSize = 15;

}  // namespace

ViewTakeScreenshot::ViewTakeScreenshot() {
    declareOutlet("viewBox", viewBox);
    declareOutlet("viewCancel", viewCancel);
    declareOutlet("viewTake", viewTake);
    declareOutlet("buttonCancel", buttonCancel);
    declareOutlet("buttonTake", buttonTake);
    declareOutlet("labelBack", labelBack);
    declareOutlet("labelTake", labelTake);
}

void ViewTakeScreenshot::updateView() {
    const ConfigurationDocument lookAndFeel(detailDictionay);
    const gfx::Color primary =
        colorFromHex(lookAndFeel.brandingText(ConfigurationDocument::kBrandingPrimaryButtonBg));
    auto box = viewBox.lock();
    if (box) {
        // The box gets a faint grey border here but is hidden at the end of this method.
        setBorder(*box, gfx::Color::rgba(196 / 255.0, 196 / 255.0, 196 / 255.0, 0.3), kCornerRadius, 1);
    }
    if (auto take = viewTake.lock()) {
        take->layer().cornerRadius = kCornerRadius;
        take->setBackgroundColor(primary);
    }
    if (auto cancel = viewCancel.lock()) {
        setBorder(*cancel, primary, kCornerRadius, 1);
    }
    auto back = labelBack.lock();
    auto take = labelTake.lock();
    if (back) {
        back->setTextColor(primary);
    }
    // Only a non-empty family is tried, as "<family>-Medium" at 15 points; a face that cannot be
    // found leaves both captions' fonts unchanged.
    if (const auto& family = AppManager::shared().fontName; family && !family->empty()) {
        if (auto font = gfx::Font::named(*family + "-Medium", kCaptionFontSize)) {
            // The take caption gets the font but keeps its own text colour.
            for (const auto& label : {back, take}) {
                if (label) {
                    label->setFont(*font);
                }
            }
        }
    }
    if (box) {
        box->setHidden(true);
    }
}

}  // namespace velk
