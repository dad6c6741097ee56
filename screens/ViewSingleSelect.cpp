/*
 * A single-select field that opens the branded pop-up. updateView() styles the frame and shows the
 * placeholder. openPopupDetails() ends editing, builds the pop-up over the main window and shares
 * its list and closure with it. updateDetailsInfo() shows the chosen row's name.
 */
#include <velk/screens/ViewSingleSelect.hpp>

#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FieldOwner.hpp>
#include <velk/screens/FieldStyle.hpp>
#include <velk/screens/ViewPopupDetail.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Window.hpp>

namespace velk {

ViewSingleSelect::ViewSingleSelect() {
    declareOutlet("viewBox", viewBox);
    declareOutlet("labelTitle", labelTitle);
    declareOutlet("viewField", viewField);
    declareOutlet("textFieldMessage", textFieldMessage);
    registerAction("openPopupDetails:", [this](const std::shared_ptr<base::Object>&) { openPopupDetails(); });
}

void ViewSingleSelect::updateView() {
    auto label = textFieldMessage.lock();
    auto field = viewField.lock();
    if (!label || !field) return;
    gfx::Color placeholderColor = FieldStyle::placeholderGrey();
    field->layer().cornerRadius = 5;
    field->layer().borderWidth = 1;
    field->layer().borderColor = FieldStyle::fieldBorder();
    // Dark mode makes the title, text and placeholder white on a black field.
    if (isDark) {
        if (auto title = labelTitle.lock()) title->setTextColor(gfx::Color::whiteColor());
        label->setTextColor(gfx::Color::whiteColor());
        field->setBackgroundColor(gfx::Color::black());
        placeholderColor = gfx::Color::whiteColor();
    }
    label->setAttributedText(FieldStyle::placeholder(placeHolderString, label->font(), placeholderColor));
    label->sizeToFit();
    label->setBackgroundColor(gfx::Color::clear());
    // The form tells "nothing chosen" by this exact text; the plain text keeps the placeholder's colour.
    label->setText(placeHolderString);
    label->setTextColor(placeholderColor);
}

void ViewSingleSelect::awakeFromNib() {
    ui::View::awakeFromNib();
    // Remembers the nib's text colour, which updateDetailsInfo gives a chosen row in light mode.
    if (auto label = textFieldMessage.lock()) choiceColor_ = label->textColor();
}

void ViewSingleSelect::openPopupDetails() {
    endEditing(true);
    // Ends editing on the owning form too, so no keyboard stays up under the pop-up.
    if (auto form = FieldOwner(delegate.lock()).form()) form->endEditing(true);
    auto window = mainWindow.lock();
    // Without a main window no pop-up opens.
    if (!window) return;
    auto popup = ui::View::loadFromNib<ViewPopupDetail>();
    popup->closureDidSelectCategory = closureDidSelectCategory;
    popup->detailDictionay = detailDictionay;
    if (auto title = popup->labelTitle.lock()) title->setText(selectType);
    popup->setFrame({0, 0, window->frame().width(), window->frame().height()});
    popup->setAutoresizingMask(ui::kFlexibleWidth | ui::kFlexibleHeight);
    popup->delegate = shared_from_this();
    // The list pointer itself is shared, so both views hold the same rows.
    popup->arrayOfList = arrayOfList;
    window->addSubview(popup);
    // Runs only after the pop-up is in the window, since it centres the box against the pop-up's
    // bounds.
    popup->updateView();
}

void ViewSingleSelect::updateDetailsInfo(const MutableDictionary& dictionaryDetails) {
    auto label = textFieldMessage.lock();
    if (!label || !dictionaryDetails) return;
    label->setText(base::textOr(*dictionaryDetails, "name"));
    label->setTextColor(isDark ? gfx::Color::whiteColor() : choiceColor_);
}

}  // namespace velk
