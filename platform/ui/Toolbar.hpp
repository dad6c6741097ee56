#pragma once
#include <memory>
#include <vector>

#include <velk/ui/BarButtonItem.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

class Button;

// A bar of items, such as the Done bar above the keyboard. Flexible spaces share the room left over.
class Toolbar : public View {
public:
    static constexpr double kHeight = 44;

    Toolbar();
    explicit Toolbar(const gfx::Rect& frame);

    std::string className() const override { return "Toolbar"; }

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    // `animated` is accepted for the phone's signature; items change at once.
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // The button that shows an item, none for spaces.
    std::shared_ptr<Button> buttonFor(const BarButtonItem& item) const;

    // Its current width (the screen's when it has none) and the bar height.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    gfx::Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, kHeight}; }
    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<Button>> buttons_;  // one per item, none for spaces
};

}  // namespace velk::ui
