#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/ui/Key.hpp>

namespace velk::ui {

class View;

// What the keyboard types into: text fields and text views. Every change goes through the same
// delegate questions as a person's typing.
class VELK_EXPORT TextInput {
public:
    virtual ~TextInput() = default;

    // Replaces the selection (the caret) with the text, when the delegate agrees.
    virtual void insertText(const std::string& text) = 0;
    // Typed characters (grapheme clusters), each asked for on its own like a key press; the text changes once.
    virtual void typeCharacters(const std::vector<std::string_view>& characters) = 0;
    // Removes the character before the caret (or the selection), when the delegate agrees.
    virtual void deleteBackward() = 0;
    // Removes the character after the caret (or the selection), when the delegate agrees.
    virtual void deleteForward() = 0;
    // The return key.
    virtual void returnKeyPressed() = 0;
    // Arrows, Home, End and select-all move the caret or the selection; false for other keys.
    virtual bool moveCaret(Key key) = 0;
    virtual std::string selectedText() const = 0;
    // Shown above the keyboard while this input edits.
    virtual std::shared_ptr<View> inputAccessoryView() const = 0;
};

}  // namespace velk::ui
