#pragma once
#include <functional>
#include <optional>
#include <string>

namespace velk::ui {

// The host's clipboard, which copy, cut and paste go through (SDL_SetClipboardText, gtk_clipboard_...).
struct Clipboard {
    std::function<void(const std::string& utf8)> setText;
    // None when the clipboard holds no text.
    std::function<std::optional<std::string>()> text;
};

}  // namespace velk::ui
