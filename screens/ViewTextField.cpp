/*
 * Drives the e-mail field: the widget is its input's delegate, and editing moves the report form's
 * fields up by kFormRaise and back down. The `formRaised_` flag pairs each raise with a single
 * lowering. That lets both the editing-did-end action added in awakeFromNib and
 * textFieldDidEndEditing lower the form without lowering it twice. The text reaches a legacy
 * owner's `userEmail` when editing ends or when updateDetailsInfo shows a row.
 */
#include <velk/screens/ViewTextField.hpp>

#include <velk/legacy/LegacyFormView.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FieldOwner.hpp>
#include <velk/screens/FieldStyle.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TextField.hpp>

namespace velk {

ViewTextField::ViewTextField() {
    declareOutlet("viewBox", viewBox);
    declareOutlet("labelTitle", labelTitle);
    declareOutlet("viewField", viewField);
    declareOutlet("textFieldMessage", textFieldMessage);
    registerAction("openPopupDetails:", [this](const std::shared_ptr<base::Object>&) { openPopupDetails(); });
}

FieldOwner ViewTextField::owner() const { return FieldOwner(delegate.lock()); }

void ViewTextField::awakeFromNib() {
    ui::View::awakeFromNib();
    // The report form takes the input's delegate, so the end of editing is caught here too.
    if (auto field = textFieldMessage.lock()) {
        // Capturing a weak self means the input's action never keeps the widget alive; once the
        // widget is gone, the action does nothing.
        std::weak_ptr<base::Object> weakSelf = weak_from_this();
        field->addAction(
            [weakSelf](ui::Control&) {
                if (auto self = std::static_pointer_cast<ViewTextField>(weakSelf.lock())) self->lowerForm();
            },
            ui::ControlEvent::editingDidEnd);
    }
}

bool ViewTextField::textFieldShouldReturn(ui::TextField& field) {
    // Return only resigns the input, which ends its editing.
    field.resignFirstResponder();
    return false;
}

void ViewTextField::textFieldDidBeginEditing(ui::TextField&) { raiseForm(); }

void ViewTextField::textFieldDidEndEditing(ui::TextField&) {
    endEditing(true);
    lowerForm();
    updateUserEmail();
}

void ViewTextField::updateUserEmail() {
    auto field = textFieldMessage.lock();
    if (auto legacy = owner().legacy(); legacy && field) legacy->userEmail = field->text();
}

void ViewTextField::openPopupDetails() {
    // Raises first so the form is already up as the keyboard appears. If the input is missing or
    // refuses focus, the raise is undone at once.
    raiseForm();
    auto field = textFieldMessage.lock();
    if (!field || !field->becomeFirstResponder()) lowerForm();
}

void ViewTextField::raiseForm() {
    // When the tap calls raiseForm and becoming first responder then calls it again through
    // textFieldDidBeginEditing, the second call adds nothing.
    if (formRaised_) return;
    // With no form owner, nothing is raised and the flag stays false, so the later lowering does
    // nothing.
    if (auto form = owner().form()) {
        formRaised_ = true;
        form->addTextView(kFormRaise);
    }
}

void ViewTextField::lowerForm() {
    if (!formRaised_) return;
    // The flag is cleared even if the form is gone by now, so a later raise can start afresh.
    formRaised_ = false;
    if (auto form = owner().form()) form->removeTextView();
}

void ViewTextField::updateView() {
    auto field = textFieldMessage.lock();
    auto title = labelTitle.lock();
    // Without both the input and the title, nothing is styled.
    if (!field || !title) return;
    if (isDark) {
        title->setTextColor(gfx::Color::whiteColor());
        setBackgroundColor(FieldStyle::darkBackground());
        field->setTextColor(gfx::Color::whiteColor());
        if (auto box = viewField.lock()) box->setBackgroundColor(gfx::Color::black());
    }
    // Grey in both themes: the plain text first, as setting it drops the colour.
    field->setPlaceholder(placeHolderString);
    field->setAttributedPlaceholder(FieldStyle::placeholder(placeHolderString, field->font(), FieldStyle::placeholderGrey()));
    title->setText(titleString);
}

void ViewTextField::updateDetailsInfo(const MutableDictionary& dictionaryDetails) {
    auto field = textFieldMessage.lock();
    // A row that tests false changes neither the input nor the owner.
    if (!field || !dictionaryDetails) return;
    field->setText(base::textOr(*dictionaryDetails, "name"));
    if (auto legacy = owner().legacy()) {
        // The owner's e-mail takes the text as shown, untrimmed, and the owner receives the whole
        // row for its sub-category.
        legacy->userEmail = field->text();
        legacy->updateSubCategory(dictionaryDetails);
    }
}

}  // namespace velk
