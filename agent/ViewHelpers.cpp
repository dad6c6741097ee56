/*
 * Builds a toast label, sizes it against the host view and fades it in and then out through
 * chained animations, then removes it and runs the caller's completion. Also finds the top
 * controller of the key window's navigation stack, and applies a border to a view's layer. Calls
 * share no state.
 */
#include <velk/agent/ViewHelpers.hpp>

#include <algorithm>
#include <limits>

#include <velk/gfx/Font.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/NavigationController.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

constexpr double kToastSideMargin = 20;
constexpr double kToastPadding = 20;
constexpr double kToastVerticalPadding = 16;
constexpr double kToastBottomOffset = 120;
constexpr double kToastFontSize = 14;
constexpr double kToastCornerRadius = 8;

}  // namespace

void showToast(ui::ViewController& controller, const std::string& message, double duration,
               std::function<void()> completion) {
    auto host = controller.view();
    if (!host) {
        return;
    }
    auto label = std::make_shared<ui::Label>();
    label->setText(message);
    label->setTextColor(gfx::Color::whiteColor());
    label->setFont(gfx::Font::systemFont(kToastFontSize, gfx::FontWeight::bold));
    label->setTextAlignment(gfx::TextAlignment::center);
    label->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0.8));
    label->layer().cornerRadius = kToastCornerRadius;
    label->setClipsToBounds(true);
    label->setNumberOfLines(0);

    // Width left after 20 points on each side: a 390-point host gives 350.
    const double maxWidth = host->bounds().width() - 2 * kToastSideMargin;
    const gfx::Size fitting = label->sizeThatFits({maxWidth, std::numeric_limits<double>::max()});
    // Fitted text 200 wide becomes 220 after padding; any result over 350 is capped at 350.
    const double width = std::min(fitting.width + kToastPadding, maxWidth);
    const double height = fitting.height + kToastVerticalPadding;
    // Centred across the host, with its top edge 120 points above the host's bottom.
    label->setFrame({(host->bounds().width() - width) / 2, host->bounds().height() - kToastBottomOffset, width, height});
    label->setAlpha(0);
    host->addSubview(label);

    // The fade-out is started only from the fade-in's completion, so the two never overlap; each
    // closure holds the label, keeping it alive until removal.
    ui::View::animate(kToastFadeDuration, [label] { label->setAlpha(1); },
                      [label, duration, completion = std::move(completion)](bool) {
                          ui::View::animate(
                              kToastFadeDuration, duration, ui::AnimationCurve::easeOut, [label] { label->setAlpha(0); },
                              [label, completion](bool) {
                                  // Taken off screen before the completion runs.
                                  label->removeFromSuperview();
                                  if (completion) {
                                      completion();
                                  }
                              });
                      });
}

// Only the first key window in the list is examined; if its root is not a navigation controller,
// the result is null.
std::shared_ptr<ui::ViewController> topViewControllerOfKeyWindow() {
    for (const auto& window : ui::Application::shared().windows()) {
        if (!window->isKeyWindow()) {
            continue;
        }
        auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController());
        return navigation ? navigation->topViewController() : nullptr;
    }
    return nullptr;
}

// The root is checked on keyWindow() first, so a mismatch returns null before the window list is
// scanned.
std::shared_ptr<ui::ViewController> findPresentingController() {
    auto window = ui::Application::shared().keyWindow();
    if (!window || !std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController())) {
        return nullptr;
    }
    return topViewControllerOfKeyWindow();
}

void setBorder(ui::View& view, const gfx::Color& color, double radius, double width) {
    view.layer().cornerRadius = radius;
    view.layer().borderWidth = width;
    view.layer().borderColor = color;
}

}  // namespace velk
