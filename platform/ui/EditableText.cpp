#include <velk/ui/EditableText.hpp>

#include <algorithm>

#include <velk/ui/UTF16Text.hpp>

namespace velk::ui {

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    selection_ = {UTF16Text::length(text_), 0};
}

void EditableText::setSelectedRange(TextRange range) {
    std::size_t length = UTF16Text::length(text_);
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    selection_ = range;
}

bool EditableText::replaceSelection(const std::string& replacement, const ShouldChange& shouldChange) {
    return replace(selection_, replacement, shouldChange);
}

bool EditableText::deleteBackward(const ShouldChange& shouldChange) {
    TextRange range = selection_.length > 0 ? selection_ : UTF16Text::graphemeBefore(text_, selection_.location);
    if (range.length == 0) return false;
    return replace(range, "", shouldChange);
}

bool EditableText::replace(TextRange range, const std::string& replacement, const ShouldChange& shouldChange) {
    if (shouldChange && !shouldChange(range, replacement)) return false;
    auto changed = UTF16Text::replacing(text_, range, replacement);
    if (!changed) return false;
    text_ = std::move(*changed);
    selection_ = {range.location + UTF16Text::length(replacement), 0};
    return true;
}

}  // namespace velk::ui
