/*
 * Gives each cell a white background and a content view that resizes with the cell. While the cell
 * is selected, draw paints a grey selection fill unless the style is none.
 */
#include <velk/ui/TableViewCell.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {
const gfx::Color kSelectedColor = gfx::Color::rgba(0.82, 0.82, 0.84);
}  // namespace

TableViewCell::TableViewCell() : contentView_(std::make_shared<View>()) {
    setBackgroundColor(gfx::Color::whiteColor());
    contentView_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    addSubview(contentView_);
}

TableViewCell::TableViewCell(std::string reuseIdentifier) : TableViewCell() {
    reuseIdentifier_ = std::move(reuseIdentifier);
}

// The animated flag is ignored; the flag is only stored.
void TableViewCell::setSelected(bool selected, bool) { selected_ = selected; }

void TableViewCell::draw(gfx::Canvas& canvas, const gfx::Rect& rect) const {
    if (selected_ && selectionStyle_ != SelectionStyle::none) canvas.fillRect(rect, kSelectedColor);
}

void TableViewCell::describe(InterfaceClass<TableViewCell>& c) {
    // In interface files, "default" stands for the standard style.
    c.property("selectionStyle", &TableViewCell::setSelectionStyle,
               {{"none", SelectionStyle::none}, {"default", SelectionStyle::standard}});
}

}  // namespace velk::ui
