/*
 * Wires up the floating button and loads its icon, then turns a tap into either the kind chooser
 * or a single kind's form. A tap reads "feedbackTypes" from `detailDictionay`: exactly one entry
 * opens that kind's form, taking a snapshot of the host window first when its settings ask for
 * one; any other list opens the chooser. The button is disabled for the whole tap. The chooser
 * path enables it again at once, and the form path does so after `kReenableDelay`.
 */
#include <velk/agent/CustomButtonView.hpp>

#include <velk/agent/FeedbackOpener.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// prepare and awakeFromNib use this same name, so the icon decoded ahead in prepare is the one
// asked for later.
constexpr const char* kIconName = "feedback_icon_new";

}  // namespace

CustomButtonView::CustomButtonView() {
    declareOutlet("buttonFeedback", buttonFeedback);
    declareOutlet("labelFeedback", labelFeedback);
    declareOutlet("iconFeedback", iconFeedback);
    registerAction("openFeedbackPage:", [this](const std::shared_ptr<base::Object>&) { openFeedbackPage(); });
}

void CustomButtonView::prepare(double scale) {
    ui::InterfaceLoader::prepare("CustomButtonView", scale);
    gfx::Bundle::framework().image(kIconName, scale);
}

void CustomButtonView::awakeFromNib() {
    ui::View::awakeFromNib();
    auto icon = iconFeedback.lock();
    // When the outlet is gone or the image does not load, no image is set. This reads the main
    // screen's scale, while prepare uses the scale it was given.
    if (auto image = gfx::Bundle::framework().image(kIconName, ui::Screen::main().scale()); icon && image) {
        icon->setImage(*image);
    }
}

void CustomButtonView::openFeedbackPage() {
    auto button = buttonFeedback.lock();
    auto hostWindow = mainWindow.lock();
    // Without a window or button the tap does nothing, and the button stays enabled.
    if (!hostWindow || !button) {
        return;
    }
    // Disabled first, so a second tap cannot open a second screen while the first one is opening.
    button->setUserInteractionEnabled(false);
    const FeedbackOpener::Context context{hostWindow, detailDictionay, delegate.lock(), isDark,
                                          stringOrgId, stringProId, stringVersion};
    // For example, ["bug"] gives "bug", while an empty list, ["bug", "feature"] or a missing key
    // gives none, which opens the chooser.
    const std::optional<std::string> type = FeedbackOpener::singleOfferedType(detailDictionay);
    if (!type) {
        FeedbackOpener::openChooser(context, false);
        button->setUserInteractionEnabled(true);
        return;
    }
    // An unknown word gives null, and then openForm opens general feedback and the screenshot
    // switch is read from "feedbackSettings".
    const ConfigurationDocument::Kind* kind = ConfigurationDocument::kindForTypeWord(*type);
    std::optional<base::URL> snapshot;
    if (FeedbackOpener::wantsDefaultScreenshot(detailDictionay, kind)) {
        // The picture shows the host's screen, not the agent's own button.
        setHidden(true);
        snapshot = WindowSnapshot::write(*hostWindow);
        setHidden(false);
    }
    FeedbackOpener::openForm(context, kind, snapshot);
    std::weak_ptr<ui::Button> weakButton = button;
    // The capture holds the button only weakly, so a button removed within the delay is left
    // alone.
    base::RunLoop::main().asyncAfter(kReenableDelay, [weakButton] {
        if (auto again = weakButton.lock()) {
            again->setUserInteractionEnabled(true);
        }
    });
}

}  // namespace velk
