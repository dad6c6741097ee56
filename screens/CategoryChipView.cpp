/*
 * Registers the chip's three outlets by name, so loading from the interface file can fill the weak
 * label, button and image references.
 */
#include <velk/screens/CategoryChipView.hpp>

#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk {

CategoryChipView::CategoryChipView() {
    declareOutlet("labelCategory", labelCategory);
    declareOutlet("buttonSelect", buttonSelect);
    declareOutlet("imageSelect", imageSelect);
}

}  // namespace velk
