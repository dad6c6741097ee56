#pragma once
#include <string>

#include <velk/base/Object.hpp>

namespace velk::base {

// A text that travels where an object is expected: a notification's sender, a control's sender.
class TextObject : public Object {
public:
    explicit TextObject(std::string text) : text_(std::move(text)) {}
    std::string className() const override { return "TextObject"; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace velk::base
