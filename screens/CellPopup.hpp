#pragma once
#include <memory>
#include <string>

#include <velk/ui/TableViewCell.hpp>

namespace velk::ui {
class Button;
class ImageView;
class Label;
}  // namespace velk::ui

namespace velk {

// One row of the pop-up list (interface file "CellPopup"): its text, a button over the whole row and a
// selection mark.
class CellPopup : public ui::TableViewCell {
public:
    CellPopup();
    std::string className() const override { return "CellPopup"; }

    std::weak_ptr<ui::Label> labelTag;
    std::weak_ptr<ui::Button> buttonSelect;
    std::weak_ptr<ui::Label> labelLine;
    std::weak_ptr<ui::ImageView> selection_Image;
};

}  // namespace velk
