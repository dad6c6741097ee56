#pragma once
#include <string>

#include <velk/ui/ScrollViewDelegate.hpp>
#include <velk/ui/TextRange.hpp>

namespace velk::ui {

class TextView;

// What a text view asks and tells its delegate; every method is optional.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    // `range` counts UTF-16 units of the current text.
    virtual bool textViewShouldChangeTextInRange(TextView&, TextRange /*range*/, const std::string& /*replacement*/) {
        return true;
    }
    virtual void textViewDidChange(TextView&) {}
};

}  // namespace velk::ui
