/*
 * Builds a row of system buttons from bar button items and lays them out from left to right.
 * setItems replaces every button and keeps buttons_ index-aligned with items_, with a null entry
 * for each space, so buttonFor and layoutSubviews can pair an item with its button by index.
 * Layout measures the fixed widths first, then splits whatever width is left equally among the
 * flexible spaces. Drawing adds only a hairline along the top, over the bar's background color.
 */
#include <velk/ui/Toolbar.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>

namespace velk::ui {

namespace {
// Padding at each end of the bar, and the gap between neighbouring items.
constexpr double kEdgePadding = 16;
constexpr double kItemSpacing = 8;
const gfx::Color kBarColor = gfx::Color::rgba(0.97, 0.97, 0.97);
const gfx::Color kHairlineColor = gfx::Color::rgba(0, 0, 0, 0.3);
}  // namespace

Toolbar::Toolbar() { setBackgroundColor(kBarColor); }

Toolbar::Toolbar(const gfx::Rect& frame) : Toolbar() { setFrame(frame); }

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    // Spaces have null entries, so only real buttons are detached.
    for (auto& button : buttons_) {
        if (button) button->removeFromSuperview();
    }
    buttons_.clear();
    items_ = std::move(items);
    for (const auto& item : items_) {
        if (item->isSpace()) {
            // The null keeps buttons_[i] matched to items_[i].
            buttons_.push_back(nullptr);
            continue;
        }
        auto button = std::make_shared<Button>(Button::ButtonType::system);
        button->setTitle(item->title());
        if (item->tintColor()) button->setTintColor(*item->tintColor());
        button->setEnabled(item->isEnabled());
        button->titleLabel()->setFont(gfx::Font::systemFont(
            gfx::Font::kDefaultSize, item->style() == BarButtonItem::Style::done ? gfx::FontWeight::semibold
                                                                                 : gfx::FontWeight::regular));
        // The action holds the item weakly, so a tap after the item is gone does nothing.
        std::weak_ptr<BarButtonItem> weakItem = item;
        button->addAction(
            [weakItem](Control&) {
                if (auto held = weakItem.lock()) held->trigger();
            },
            ControlEvent::touchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
    // The new buttons get their frames on the next layout pass.
    setNeedsLayout();
}

std::shared_ptr<Button> Toolbar::buttonFor(const BarButtonItem& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        // Matches by address, not by value, and relies on the two vectors lining up.
        if (items_[i].get() == &item) return buttons_[i];
    }
    return nullptr;
}

gfx::Size Toolbar::sizeThatFits(gfx::Size) const {
    // A bar with no width yet measures as wide as the main screen.
    double width = bounds().width() > 0 ? bounds().width() : Screen::main().bounds().width();
    return {width, kHeight};
}

void Toolbar::layoutSubviews() {
    std::vector<double> widths;
    double used = 2 * kEdgePadding;
    int flexible = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        double width = buttons_[i] ? buttons_[i]->intrinsicContentSize().width : items_[i]->width();
        if (items_[i]->isFlexibleSpace()) {
            ++flexible;
            width = 0;
        }
        widths.push_back(width);
        // Example: bounds 320, a 60-wide button, a flexible space and another 60-wide button give
        // used = 32 + 60 + 8 + 68 = 168, so the space gets 152.
        used += width + (i > 0 ? kItemSpacing : 0);
    }
    // When the items overflow, the leftover is clamped to 0, so flexible spaces collapse rather
    // than going negative.
    double share = flexible > 0 ? std::max(0.0, bounds().width() - used) / flexible : 0;
    double x = kEdgePadding;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        double width = items_[i]->isFlexibleSpace() ? share : widths[i];
        // Spaces get no view but still push x along by their width and the spacing.
        if (buttons_[i]) buttons_[i]->setFrame({x, 0, width, bounds().height()});
        x += width + kItemSpacing;
    }
}

void Toolbar::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    // A half-point line across the top edge.
    canvas.fillRect({0, 0, bounds().width(), 0.5}, kHairlineColor);
}

}  // namespace velk::ui
