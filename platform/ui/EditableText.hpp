#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // Kept within the text; a position between the two halves of a character stands before it.
    void setSelectedRange(TextRange range);

    // True when the text changed.
    bool replaceSelection(const std::string& replacement, const ShouldChange& shouldChange);
    // Typed characters, each offered to the check on its own as a key press would be; true when the text changed.
    // A character refused is not offered again while the text stays as it is: the answer would be the same.
    bool typeCharacters(const std::vector<std::string_view>& characters, const ShouldChange& shouldChange);
    // The selection, or the character before the caret; true when the text changed.
    bool deleteBackward(const ShouldChange& shouldChange);
    // The selection, or the character after the caret; true when the text changed.
    bool deleteForward(const ShouldChange& shouldChange);
    // Moves the caret by a navigation key (arrows by whole characters and lines of the text, Home and End to the
    // line's ends) or selects all; true for those keys, false for others.
    bool moveCaret(Key key);
    std::string selectedText() const;
    // The selection in bytes of the text.
    std::pair<std::size_t, std::size_t> selectionBytes() const { return selectionBytes_; }

private:
    // `bytes` are the range's in the text as it is before the check.
    bool replace(TextRange range, std::pair<std::size_t, std::size_t> bytes, const std::string& replacement,
                 const ShouldChange& shouldChange);
    // The caret at a byte offset, its UTF-16 place counted from the selection's start.
    void placeCaret(std::size_t byte);

    std::string text_;
    TextRange selection_;
    std::size_t length_ = 0;  // in UTF-16 units
    // Kept with the selection, so that keys and typing at the caret cost the same at any length.
    std::pair<std::size_t, std::size_t> selectionBytes_{0, 0};
    std::uint64_t revision_ = 0;  // every change of text or selection
};

}  // namespace velk::ui
