/*
 * Builds an alert or action sheet's view hierarchy in loadView and routes button taps back through
 * the controller. A dimmed full-screen root holds a rounded box with the title and message labels
 * and one row per action. On an action sheet, the first cancel action gets its own box at the
 * bottom instead. Each button holds the controller only weakly and is recorded in buttons_ for
 * buttonFor. A tap dismisses the controller, and the action's handler runs in the dismissal's
 * completion. The transition overrides fade the container's alpha.
 */
#include <velk/ui/AlertController.hpp>

#include <algorithm>

#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>

namespace velk::ui {

namespace {
constexpr double kAlertWidth = 270;
constexpr double kSheetMargin = 8;
constexpr double kPadding = 16;
constexpr double kRowHeight = 44;
constexpr double kCornerRadius = 13;
constexpr double kDimAlpha = 0.4;
const gfx::Color kBoxColor = gfx::Color::white(0.97);
const gfx::Color kSeparatorColor = gfx::Color::white(0.8);
}  // namespace

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message, Style preferredStyle)
    : message_(std::move(message)), style_(preferredStyle) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    // Null actions are dropped. The same action added twice gets two rows.
    if (action) actions_.push_back(std::move(action));
}

std::shared_ptr<Button> AlertController::buttonFor(const AlertAction& action) const {
    for (const auto& [a, button] : buttons_)
        if (a.get() == &action) return button.lock();
    return nullptr;
}

void AlertController::actionTapped(const std::shared_ptr<AlertAction>& action) {
    // The lambda holds its own shared_ptr copy of the action, so the action stays alive until the
    // handler has run after dismissal.
    dismiss(true, [action] {
        if (action->handler()) action->handler()(*action);
    });
}

void AlertController::loadView() {
    gfx::Rect screen = Screen::main().bounds();
    auto root = std::make_shared<View>(screen);
    root->setBackgroundColor(gfx::Color::black().withAlpha(kDimAlpha));
    setView(root);

    bool sheet = style_ == Style::actionSheet;
    double width = sheet ? screen.width() - 2 * kSheetMargin : kAlertWidth;
    auto box = std::make_shared<View>(gfx::Rect{0, 0, width, 0});
    box->setBackgroundColor(kBoxColor);
    box->layer().cornerRadius = kCornerRadius;
    box->setClipsToBounds(true);

    double y = 0;
    // Absent or empty text adds nothing. The first label sits kPadding below the top, and each
    // later one sits 4 below the previous. For example, a 21-tall title and a 32-tall message end
    // at y = 16 + 21 + 4 + 32 = 73.
    auto addText = [&](const std::optional<std::string>& text, const gfx::Font& font) {
        if (!text || text->empty()) return;
        auto label = std::make_shared<Label>();
        label->setText(*text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(gfx::TextAlignment::center);
        gfx::Size size = label->sizeThatFits({width - 2 * kPadding, 0});
        y += y == 0 ? kPadding : 4;
        label->setFrame({kPadding, y, width - 2 * kPadding, size.height});
        y += size.height;
        box->addSubview(label);
    };
    addText(title(), gfx::Font::systemFont(17, gfx::FontWeight::semibold));
    addText(message_, gfx::Font::systemFont(13));
    // Bottom padding is added only when some text was placed. With neither title nor message, the
    // first row starts at y = 0.
    if (y > 0) y += kPadding;

    std::vector<std::shared_ptr<AlertAction>> ordered;
    std::shared_ptr<AlertAction> cancel;
    for (const auto& a : actions_) {
        // Only the first cancel action is set apart. Any later cancel actions keep their place
        // among the others.
        if (a->style() == AlertAction::Style::cancel && !cancel) cancel = a;
        else ordered.push_back(a);
    }
    // On an alert the cancel row goes last in the same box. On a sheet it is built separately
    // below.
    if (cancel && !sheet) ordered.push_back(cancel);

    auto makeButton = [&](View& parent, const std::shared_ptr<AlertAction>& action, double top, double w) {
        auto separator = std::make_shared<View>(gfx::Rect{0, top, w, 0.5});
        separator->setBackgroundColor(kSeparatorColor);
        // A row at the top of its box gets no separator line above it.
        if (top > 0) parent.addSubview(separator);
        auto button = std::make_shared<Button>(gfx::Rect{0, top, w, kRowHeight}, Button::ButtonType::system);
        button->setTitle(action->title());
        button->setEnabled(action->isEnabled());
        bool destructive = action->style() == AlertAction::Style::destructive;
        if (destructive) button->setTitleColor(gfx::Color::systemRed());
        button->titleLabel()->setFont(
            gfx::Font::systemFont(17, action->style() == AlertAction::Style::cancel ? gfx::FontWeight::semibold
                                                                                     : gfx::FontWeight::regular));
        // shared_from_this needs the controller to be owned by a shared_ptr by the time loadView
        // runs. The weak capture keeps each button from owning the controller.
        std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(shared_from_this());
        button->addAction(
            [weakSelf, action](Control&) {
                if (auto self = weakSelf.lock()) self->actionTapped(action);
            },
            ControlEvent::touchUpInside);
        parent.addSubview(button);
        // buttons_ gains one pair per row built, including the cancel row in its own box.
        buttons_.emplace_back(action, button);
    };
    for (const auto& action : ordered) {
        makeButton(*box, action, y, width);
        y += kRowHeight;
    }
    // With no text and no actions, y stays 0, so the box still gets one row's height.
    double boxHeight = std::max(y, kRowHeight);
    // On an 800-tall screen, bottom is 758. A sheet's cancel box then spans 714 to 758, and the
    // main box ends at 706.
    double bottom = screen.height() - kSheetMargin - 34;  // above the home indicator
    if (sheet && cancel) {
        auto cancelBox = std::make_shared<View>(gfx::Rect{kSheetMargin, bottom - kRowHeight, width, kRowHeight});
        cancelBox->setBackgroundColor(kBoxColor);
        cancelBox->layer().cornerRadius = kCornerRadius;
        cancelBox->setClipsToBounds(true);
        makeButton(*cancelBox, cancel, 0, width);
        cancelBox->setAutoresizingMask(kFlexibleTopMargin | kFlexibleLeftMargin | kFlexibleRightMargin);
        root->addSubview(cancelBox);
        bottom -= kRowHeight + kSheetMargin;
    }
    if (sheet) {
        box->setFrame({kSheetMargin, bottom - boxHeight, width, boxHeight});
        box->setAutoresizingMask(kFlexibleTopMargin | kFlexibleLeftMargin | kFlexibleRightMargin);
    } else {
        // Centred in the screen. For example, a 270-wide alert on a 390-wide screen sits at x =
        // 60. All four margins flex, so it stays centred when the root resizes.
        box->setFrame({(screen.width() - width) / 2, (screen.height() - boxHeight) / 2, width, boxHeight});
        box->setAutoresizingMask(kFlexibleTopMargin | kFlexibleBottomMargin | kFlexibleLeftMargin | kFlexibleRightMargin);
    }
    root->addSubview(box);
}

void AlertController::transitionIn(View& container, bool animated, std::function<void()> done) {
    // Without animation the completion runs at once and alpha is left as it is.
    if (!animated) return done();
    // Alpha is set to 0 first, so the animation fades in from fully transparent.
    container.setAlpha(0);
    View::animate(kTransitionDuration, [&] { container.setAlpha(1); }, [done = std::move(done)](bool) { done(); });
}

void AlertController::transitionOut(View& container, bool animated, std::function<void()> done) {
    if (!animated) return done();
    // Leaves the container at alpha 0 when done.
    View::animate(kTransitionDuration, [&] { container.setAlpha(0); }, [done = std::move(done)](bool) { done(); });
}

}  // namespace velk::ui
