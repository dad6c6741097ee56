#pragma once
#include <functional>
#include <string>

#include <velk/ui/Key.hpp>
#include <velk/ui/TextRange.hpp>

namespace velk::ui {

// The text and selection of a text input. Edits are offered to a check first (the delegate's
// should-change question, with the UTF-16 range and the replacement) and happen only when it agrees.
class EditableText {
public:
    using ShouldChange = std::function<bool(TextRange range, const std::string& replacement)>;

    const std::string& text() const { return text_; }
    // Programmatic: no check; the caret goes to the end.
    void setText(std::string text);
    TextRange selectedRange() const { return selection_; }
    // Kept within the text.
    void setSelectedRange(TextRange range);

    // True when the text changed.
    bool replaceSelection(const std::string& replacement, const ShouldChange& shouldChange);
    // The selection, or the character before the caret; true when the text changed.
    bool deleteBackward(const ShouldChange& shouldChange);
    // The selection, or the character after the caret; true when the text changed.
    bool deleteForward(const ShouldChange& shouldChange);
    // Moves the caret by a navigation key (arrows by whole characters and lines of the text, Home and End to the
    // line's ends) or selects all; true for those keys, false for others.
    bool moveCaret(Key key);
    std::string selectedText() const;

private:
    bool replace(TextRange range, const std::string& replacement, const ShouldChange& shouldChange);

    std::string text_;
    TextRange selection_;
};

}  // namespace velk::ui
