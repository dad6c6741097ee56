#include <velk/screens/FeedbackFormViewController.hpp>

#include <algorithm>
#include <cmath>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/VelkAgentManager.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/ui/BarButtonItem.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Toolbar.hpp>

namespace velk {

namespace {

// How far above the edited field the scroll view stops.
constexpr double kFieldTopMargin = 50;
// What of the edited field must show above the keyboard: its top inset and first line of text.
constexpr double kFirstLineHeight = 40;
constexpr double kSubmitBottom = -10;
// Where the content moves while the e-mail field's support view is up.
constexpr double kFieldsOffsetWhileEmailEdited = 200;

void moveTo(ui::View& view, double y) {
    gfx::Rect frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

}  // namespace

void FeedbackFormViewController::startObservingKeyboard() {
    if (isObservingKeyboard()) {
        return;
    }
    std::weak_ptr<FeedbackFormViewController> weak =
        std::static_pointer_cast<FeedbackFormViewController>(sharedView());
    auto& center = base::NotificationCenter::defaultCenter();
    keyboardObservers_.push_back(center.addObserver(ui::Keyboard::kWillShowNotification, [weak](const auto& note) {
        if (auto form = weak.lock()) {
            form->keyboardWillShow(note.userInfo);
        }
    }));
    keyboardObservers_.push_back(center.addObserver(ui::Keyboard::kWillHideNotification, [weak](const auto&) {
        if (auto form = weak.lock()) {
            form->keyboardWillHide();
        }
    }));
}

void FeedbackFormViewController::stopObservingKeyboard() { keyboardObservers_.clear(); }

void FeedbackFormViewController::keyboardWillShow(const base::Value& userInfo) {
    const std::optional<gfx::Rect> end = ui::Keyboard::frameEnd(userInfo);
    const std::optional<double> duration = ui::Keyboard::animationDuration(userInfo);
    if (!end || !duration) {
        return;
    }
    // A keyboard already up for the same field that moves (the window was resized) leaves the user's scroll
    // where it is, as long as the field still shows.
    const bool moved = isKeyboardOpen && activeField && revealedField_.lock() == activeField;
    isKeyboardOpen = true;
    revealedField_ = activeField;
    const gfx::EdgeInsets insets{0, 0, end->height(), 0};
    scrollViewMain->setContentInset(insets);
    scrollViewMain->setScrollIndicatorInsets(insets);
    if (!activeField) {
        return;
    }
    layoutIfNeeded();  // a resized window's keyboard comes before the layout at the new size
    // The part of the scroll view above the keyboard, in window coordinates.
    const gfx::Rect area = scrollViewMain->convert(scrollViewMain->bounds(), nullptr);
    const double sight = std::max(0.0, std::min(area.maxY(), end->y()) - area.minY());
    const gfx::Rect inWindow = activeField->convert(activeField->bounds(), nullptr);
    const double firstLine = std::min(inWindow.height(), kFirstLineHeight);
    if (moved && inWindow.minY() >= area.minY() && inWindow.minY() + firstLine <= area.minY() + sight) {
        return;
    }
    // The margin above the field shrinks where the room above the keyboard holds little more than its first line.
    const double margin = std::clamp(sight - firstLine, 0.0, kFieldTopMargin);
    const gfx::Rect field = activeField->convert(activeField->bounds(), scrollViewMain.get());
    ui::View::animate(*duration, [this, field, margin] {
        scrollViewMain->setContentOffset({0, field.y() - margin});
    });
}

void FeedbackFormViewController::keyboardWillHide() {
    isKeyboardOpen = false;
    scrollViewMain->setContentInset({});
    scrollViewMain->setScrollIndicatorInsets({});
}

void FeedbackFormViewController::addDoneButtonToolbar() {
    auto toolbar = std::make_shared<ui::Toolbar>();
    toolbar->sizeToFit();
    toolbar->setItems({std::make_shared<ui::BarButtonItem>(ui::BarButtonItem::SystemItem::flexibleSpace),
                       std::make_shared<ui::BarButtonItem>("Done", ui::BarButtonItem::Style::done, shared_from_this(),
                                                           "doneButtonTapped")},
                      false);
    commentTextView->textReason.lock()->setInputAccessoryView(toolbar);
}

void FeedbackFormViewController::doneButtonTapped() { commentTextView->textReason.lock()->resignFirstResponder(); }

void FeedbackFormViewController::contentStackViewTapped() { endEditing(true); }

void FeedbackFormViewController::handleTapGesture() { endEditing(true); }

void FeedbackFormViewController::ratingValueChanged() {
    endEditing(true);
    if (!isKeyboardOpen && submitButtonBottomConstraint) {
        submitButtonBottomConstraint->setConstant(kSubmitBottom);
    }
    fieldsStackView->setHidden(false);
}

void FeedbackFormViewController::addTextView(int value) {
    supportView = std::make_shared<ui::View>(gfx::Rect{0, 0, std::trunc(bounds().width()), double(value)});
    supportView->setAutoresizingMask(ui::kFlexibleWidth);  // a resize while the field is edited
    addSubview(supportView);
    moveTo(*fields, kFieldsOffsetWhileEmailEdited);
    fields->setClipsToBounds(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>(shared_from_this(), "handleTapGesture");
    tap->setCancelsTouchesInView(false);
    supportView->addGestureRecognizer(tap);
}

void FeedbackFormViewController::removeTextView() {
    if (supportView) {
        supportView->removeFromSuperview();
        supportView.reset();
    }
    moveTo(*fields, 0);
}

void FeedbackFormViewController::textFieldDidBeginEditing(ui::TextField& textField) {
    activeField = textField.sharedView();
}

void FeedbackFormViewController::textFieldDidEndEditing(ui::TextField& textField) {
    if (activeField.get() == &textField) {
        activeField.reset();
    }
    // The support view would otherwise stay over the header and take its taps, the close button's too.
    removeTextView();
}

bool FeedbackFormViewController::textFieldShouldReturn(ui::TextField& textField) {
    return textField.resignFirstResponder();
}

void FeedbackFormViewController::textViewDidBeginEditing(ui::TextView& textView) {
    activeField = textView.sharedView();
}

void FeedbackFormViewController::textViewDidEndEditing(ui::TextView& textView) {
    if (activeField.get() == &textView) {
        activeField.reset();
    }
}

void FeedbackFormViewController::textViewDidChange(ui::TextView& textView) {
    commentTextView->labelPlaceHolder.lock()->setHidden(!textView.text().empty());
}

void FeedbackFormViewController::dismiss() {
    if (auto manager = std::dynamic_pointer_cast<VelkAgentManager>(delegate.lock())) {
        if (manager->customButtonView) {
            manager->customButtonView->setHidden(false);
        }
    }
    close();
}

void FeedbackFormViewController::closeView() { close(); }

void FeedbackFormViewController::close() {
    const auto keep = sharedView();  // the window and the manager may hold the last references
    closed_ = true;
    // A preview still playing would go on being heard after the form is gone.
    if (recordingView) {
        recordingView->stopPlayer();
    }
    stopObservingKeyboard();
    moveTo(*this, 0);
    removeFromSuperview();
    if (auto manager = std::dynamic_pointer_cast<VelkAgentManager>(delegate.lock())) {
        manager->releaseClosedScreen(*this);
    }
}

}  // namespace velk
