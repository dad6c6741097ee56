/*
 * Runs the branded single-choice pop-up. The opener sets the list, branding and delegate, then
 * calls updateView(), which styles the box, centres it and makes the pop-up the table's data
 * source. Each cell shows a row's name, marks the one matching the single select's text and tags
 * its button with the row index. A tap hands that shared row to the single select and the closure,
 * then closePopup() slides, fades and removes the pop-up.
 */
#include <velk/screens/ViewPopupDetail.hpp>

#include <cstdlib>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/Text.hpp>
#include <velk/screens/CellPopup.hpp>
#include <velk/screens/FieldStyle.hpp>
#include <velk/screens/ImageTint.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TableView.hpp>

namespace velk {

namespace {
using Doc = ConfigurationDocument;

// "12px" -> 12; square corners for a text that is no number once "px" is gone.
double radiusFrom(const std::string& text) {
    // "12px" gives 12 and "12.5px" gives 12.5. An empty text, "abc", or any character left after
    // the number gives 0.
    std::string number = base::replaceAll(text, "px", "");
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    return number.empty() || end != number.c_str() + number.size() ? 0 : value;
}
}  // namespace

ViewPopupDetail::ViewPopupDetail() {
    declareOutlet("viewBox", viewBox);
    declareOutlet("viewTitleBand", viewTitleBand);
    declareOutlet("tableViewList", tableViewList);
    declareOutlet("labelTitle", labelTitle);
    declareOutlet("buttonClosePoPUp", buttonClosePoPUp);
    declareOutlet("labelNoReason", labelNoReason);
    registerAction("closePopup:", [this](const std::shared_ptr<base::Object>&) { closePopup(); });
    registerAction("selectItemDetail:", [this](const std::shared_ptr<base::Object>& sender) { selectItemDetail(sender); });
}

base::Value ViewPopupDetail::branding() const { return base::dictOr(detailDictionay, Doc::kBranding); }

void ViewPopupDetail::updateView() {
    auto box = viewBox.lock();
    auto table = tableViewList.lock();
    auto title = labelTitle.lock();
    auto empty = labelNoReason.lock();
    // The band and close button are optional, but without the other four outlets the pop-up stays
    // unstyled and its table unfilled.
    if (!box || !table || !title || !empty) return;
    const base::Value brand = branding();
    title->setTextColor(FieldStyle::brandingColor(brand, Doc::kBrandingMainSubtitle));
    if (auto band = viewTitleBand.lock()) {
        band->setBackgroundColor(FieldStyle::brandingColor(brand, Doc::kBrandingPrimaryButtonBg));
    }
    // Tinted only when the nib supplied an image, using the title colour set just above.
    if (auto close = buttonClosePoPUp.lock(); close && close->image(ui::ControlState::normal)) {
        close->setImage(tinted(*close->image(ui::ControlState::normal), title->textColor()));
    }
    if (auto font = FieldStyle::brandingFont(brand, "-SemiBold", 17)) title->setFont(*font);
    box->setBackgroundColor(FieldStyle::brandingColor(brand, Doc::kBrandingCardBg));
    box->layer().borderColor = FieldStyle::brandingColor(brand, Doc::kBrandingCardBorderColor);
    // The "8px" fallback gives a branding without a radius 8-point corners.
    box->layer().cornerRadius = radiusFrom(base::textOr(brand, Doc::kBrandingCardBorderRadius, "8px"));
    table->setBackgroundColor(gfx::Color::clear());

    const gfx::Rect start = box->frame();
    // Centres the box vertically at its current height. With bounds 800 tall and a 300-tall box,
    // top is 250; x and width stay.
    const double top = (bounds().height() - start.height()) * 0.5;
    ui::View::animate(kSlideDuration, [&box, start, top] { box->setFrame({start.x(), top, start.width(), start.height()}); });

    // An empty list shows the no-reason label in place of the table.
    empty->setHidden(!arrayOfList->empty());
    table->setHidden(arrayOfList->empty());
    // The nib is registered before the reload that first asks for cells.
    auto self = std::dynamic_pointer_cast<ViewPopupDetail>(sharedView());
    table->setDelegate(self);
    table->setDataSource(self);
    table->registerNib("CellPopup", kCellIdentifier);
    table->reloadData();
}

int ViewPopupDetail::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(arrayOfList->size()); }

std::shared_ptr<ui::TableViewCell> ViewPopupDetail::cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<CellPopup>(tableView.dequeueReusableCell(kCellIdentifier, indexPath));
    auto text = cell ? cell->labelTag.lock() : nullptr;
    auto button = cell ? cell->buttonSelect.lock() : nullptr;
    // A cell lacking either outlet is returned unstyled.
    if (!text || !button) return cell;
    cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::none);
    cell->setBackgroundColor(gfx::Color::clear());
    const base::Value brand = branding();
    const base::Value& row = *(*arrayOfList)[static_cast<std::size_t>(indexPath.row)];
    const std::string name = base::textOr(row, "name");
    text->setText(name);
    text->setTextColor(FieldStyle::brandingColor(brand, Doc::kBrandingInputLabelColor));
    text->setNumberOfLines(0);
    // Wraps within the row: 20-point margins and a 22-point mark 12 points after the text ("CellPopup").
    text->setPreferredMaxLayoutWidth(tableView.bounds().width() - kRowTextMargins);
    if (auto font = FieldStyle::brandingFont(brand, "-Regular", 15)) text->setFont(*font);
    text->sizeToFit();
    // The mark is blue when the row's name equals the single select's shown text and grey
    // otherwise. Without a single-select delegate, marks are left as they are.
    if (auto select = std::dynamic_pointer_cast<ViewSingleSelect>(delegate.lock())) {
        auto shown = select->textFieldMessage.lock();
        const std::string current = shown ? shown->text() : std::string();
        base::console().print("----------------" + current);
        if (auto mark = cell->selection_Image.lock()) {
            mark->setTintColor(current == name ? gfx::Color::rgba(0, 0, 1) : gfx::Color::rgba(0.5, 0.5, 0.5));
        }
    }
    // The tag carries the row index to selectItemDetail.
    button->setTag(indexPath.row);
    // A reused cell keeps its earlier target: one action per button.
    button->removeTarget(this, "selectItemDetail:", ui::ControlEvent::touchUpInside);
    button->addTarget(sharedView(), "selectItemDetail:", ui::ControlEvent::touchUpInside);
    return cell;
}

void ViewPopupDetail::selectItemDetail(const std::shared_ptr<base::Object>& sender) {
    auto button = std::dynamic_pointer_cast<ui::View>(sender);
    // Rejects a sender that is not a view or whose tag lies outside the current list.
    if (!button || button->tag() < 0 || static_cast<std::size_t>(button->tag()) >= arrayOfList->size()) return;
    // Takes the shared row itself, so the single select and the closure see the same object as the
    // list.
    MutableDictionary row = (*arrayOfList)[static_cast<std::size_t>(button->tag())];
    if (auto select = std::dynamic_pointer_cast<ViewSingleSelect>(delegate.lock())) select->updateDetailsInfo(row);
    if (closureDidSelectCategory) closureDidSelectCategory(row);
    closePopup();
}

void ViewPopupDetail::closePopup() {
    auto box = viewBox.lock();
    if (!box) return;
    const gfx::Rect start = box->frame();
    std::weak_ptr<ViewPopupDetail> weakSelf = std::dynamic_pointer_cast<ViewPopupDetail>(sharedView());
    // Two chained animations: the box slides to y 2000 in 0.5 s, then the pop-up fades in 0.2 s
    // and leaves its superview. Both completions hold only a weak pointer, so a pop-up released
    // meanwhile ends quietly.
    ui::View::animate(
        kSlideDuration, [&box, start] { box->setFrame({start.x(), kClosedBoxY, start.width(), start.height()}); },
        [weakSelf](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            ui::View::animate(
                kFadeDuration, [&self] { self->setAlpha(0); },
                [weakSelf](bool) {
                    if (auto gone = weakSelf.lock()) gone->removeFromSuperview();
                });
        });
}

}  // namespace velk
