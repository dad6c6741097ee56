#pragma once

namespace velk::ui {

// The editing and navigation keys a host passes to its window (Window::pressKey). Text itself comes as
// UTF-8 through Window::insertText.
enum class Key {
    deleteBackward,  // Backspace
    deleteForward,   // Delete
    enter,           // Return: the input's return action (a line break in a text view)
    tab,             // to the next text input
    backTab,         // Shift+Tab: to the previous one
    left,
    right,
    up,
    down,
    home,            // start of the line
    end,             // end of the line
    selectAll,       // Ctrl+A
    copy,            // Ctrl+C: the selection to the host's clipboard
    cut,             // Ctrl+X
    paste,           // Ctrl+V: the clipboard's text, typed as one change
};

}  // namespace velk::ui
