/*
 * Chooses the byte window of a long text that gets laid out, snapped to quarter-limit steps, moved
 * to a nearby word start and trimmed so no UTF-8 character is split; clamp and direction then read
 * the text through that window.
 */
#include <velk/ui/TextExcerpt.hpp>

#include <algorithm>
#include <cstring>


namespace velk::ui {

namespace {

constexpr std::size_t kWordSearch = 64;

// UTF-8 continuation bytes have the form 10xxxxxx, so a window edge on one would split a
// character.
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TextExcerpt TextExcerpt::around(std::string_view text, std::size_t caret, std::size_t limit) {
    if (text.size() <= limit) return {0, text.size()};
    const std::size_t step = std::max<std::size_t>(1, limit / 4);
    caret = std::min(caret, text.size());
    std::size_t start = caret > limit / 2 ? (caret - limit / 2) / step * step : 0;
    // Example: 10000 bytes, limit 2048, step 512, caret 5000 give start 3584 and end 5632; the cap
    // is rounded up to a step, so a caret near the end can leave a window shorter than the limit.
    start = std::min(start, (text.size() - limit + step - 1) / step * step);
    std::size_t end = std::min(text.size(), start + limit);
    // From the start of a word where one starts near, else of a character.
    if (start > 0) {
        const std::size_t space = text.substr(start, kWordSearch).find_first_of(" \n");
        if (space != std::string_view::npos && start + space + 1 < end) start += space + 1;
    }
    while (start < end && continuation(text[start])) ++start;
    while (end > start && end < text.size() && continuation(text[end])) --end;
    return {start, end};
}

std::size_t TextExcerpt::clamp(std::size_t offset) const { return std::clamp(offset, start, end) - start; }

gfx::WritingDirection TextExcerpt::direction(std::string_view text) const {
    // The paragraph starts after the last line break before the excerpt.
    std::size_t i = 0;
    if (const void* lf = ::memrchr(text.data(), '\n', start)) i = static_cast<const char*>(lf) - text.data() + 1;
    // A CR after the last LF starts the paragraph later, so the later break wins.
    if (const void* cr = ::memrchr(text.data() + i, '\r', start - i)) i = static_cast<const char*>(cr) - text.data() + 1;
    return gfx::firstStrongDirection(text.substr(i, start - i));
}

}  // namespace velk::ui
