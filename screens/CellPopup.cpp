/*
 * Binds the four interface-file outlets, by name, to the cell's weak view fields when the cell is
 * constructed.
 */
#include <velk/screens/CellPopup.hpp>

#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk {

CellPopup::CellPopup() {
    declareOutlet("labelTag", labelTag);
    declareOutlet("buttonSelect", buttonSelect);
    declareOutlet("labelLine", labelLine);
    declareOutlet("selection_Image", selection_Image);
}

}  // namespace velk
