#pragma once
#include <memory>
#include <string>

#include <velk/ui/TextViewDelegate.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Label;
class TextView;
}  // namespace velk::ui

namespace velk {

// A title above a multi-line input with a placeholder shown while it is empty and an optional maximum
// length in characters as a person counts them (interface file "ViewTextArea"); the report form's comment.
// A legacy owner receives the trimmed text on every change and at the end of editing.
class ViewTextArea : public ui::View, public ui::TextViewDelegate {
public:
    ViewTextArea();
    std::string className() const override { return "ViewTextArea"; }

    // The owner; it holds the widget, so the widget holds it weakly.
    std::weak_ptr<base::Object> delegate;
    std::string Message;
    // Decimal digits; "" or "0" means no limit.
    std::string stringMax;
    std::string stringMin;
    std::string placeHolderString;
    bool isDark = false;
    std::weak_ptr<ui::Label> labelTitle;
    std::weak_ptr<ui::View> viewBox;
    std::weak_ptr<ui::TextView> textReason;
    std::weak_ptr<ui::Label> labelPlaceHolder;

    bool textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& replacement) override;
    bool textViewShouldEndEditing(ui::TextView& textView) override;
    void textViewDidEndEditing(ui::TextView& textView) override;
    void textViewDidChange(ui::TextView& textView) override;
    void textViewDidBeginEditing(ui::TextView& textView) override;
    // Styles the widget and sets the placeholder from the text table.
    void updateView();

private:
    void handTextToOwner(const ui::TextView& textView) const;
    void showPlaceholderIfEmpty() const;
};

}  // namespace velk
