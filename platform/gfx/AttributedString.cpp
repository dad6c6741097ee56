/*
 * Keeps text as a list of runs, merging an appended piece into the last run when its attributes
 * match, so no two neighbouring runs ever share attributes and no run is empty. Measuring and
 * caret placement go to the shared layout cache, and HTML goes to the importer.
 */
#include <velk/gfx/AttributedString.hpp>

#include <algorithm>
#include <mutex>
#include <thread>

#include <velk/gfx/detail/GumboLibrary.hpp>
#include <velk/gfx/detail/HTMLImporter.hpp>
#include <velk/gfx/detail/TextLayoutCache.hpp>

namespace velk::gfx {

AttributedString::AttributedString(std::string text, TextAttributes attributes) {
    append(text, attributes);
}

AttributedString AttributedString::fromHTML(std::string_view html, const TextAttributes& base) {
    return detail::HTMLImporter(base).import(html);
}

void AttributedString::prepareHTML() {
    static std::once_flag once;
    // once_flag makes only the first call start a thread; it is detached, so the caller never
    // waits for the library to load.
    std::call_once(once, [] { std::thread([] { detail::GumboLibrary::shared(); }).detach(); });
}

std::string AttributedString::string() const {
    std::string text;
    text.reserve(length());
    for (const auto& run : runs_) text += run.text;
    return text;
}

std::size_t AttributedString::length() const {
    std::size_t total = 0;
    for (const auto& run : runs_) total += run.text.size();
    return total;
}

AttributedString AttributedString::truncated(std::size_t bytes) const {
    // Text that fits is returned whole, without an ellipsis.
    if (length() <= bytes) return *this;
    AttributedString result;
    for (const auto& run : runs_) {
        if (run.text.size() <= bytes) {
            result.append(run.text, run.attributes);
            bytes -= run.text.size();
            continue;
        }
        std::size_t cut = bytes;
        while (cut > 0 && (static_cast<unsigned char>(run.text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        result.append(run.text.substr(0, cut) + "\u2026", run.attributes);
        break;
    }
    return result;
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes) {
    // An empty piece adds no run, so isEmpty holds exactly when there is no text.
    if (text.empty()) return;
    if (!runs_.empty() && runs_.back().attributes == attributes) runs_.back().text += text;
    else runs_.push_back({std::string(text), attributes});
}

void AttributedString::append(const AttributedString& other) {
    for (const auto& run : other.runs_) append(run.text, run.attributes);
}

Size AttributedString::size() const { return detail::TextLayoutCache::layout(*this, 0, 0, {})->size(); }

Size AttributedString::boundingSize(double width, const TextOptions& options) const {
    return detail::TextLayoutCache::layout(*this, width, 0, options)->size();
}

Rect AttributedString::caretRect(std::size_t index, double width, const TextOptions& options) const {
    // An index past the end is clamped to the end of the text.
    return detail::TextLayoutCache::layout(*this, width, 0, options)->caret(std::min(index, length()));
}

std::size_t AttributedString::bytesLaidOut() { return detail::TextLayout::bytesLaidOut(); }

}  // namespace velk::gfx
