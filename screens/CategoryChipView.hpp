#pragma once
#include <memory>

#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class ImageView;
class Label;
}  // namespace velk::ui

namespace velk {

// What a category chip is made of; its builder sets everything it shows, the button's tag and action.
class CategoryChipView : public ui::View {
public:
    CategoryChipView();

    // The owner; it holds the widget, so the widget holds it weakly.
    std::weak_ptr<base::Object> delegate;
    std::weak_ptr<ui::Label> labelCategory;
    std::weak_ptr<ui::Button> buttonSelect;
    // Highlighted while the chip's entry is chosen.
    std::weak_ptr<ui::ImageView> imageSelect;
};

}  // namespace velk
