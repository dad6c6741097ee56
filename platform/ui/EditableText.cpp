#include <velk/ui/EditableText.hpp>

#include <algorithm>
#include <unordered_set>
#include <vector>

#include <velk/ui/UTF16Text.hpp>

namespace velk::ui {

namespace {

// Where the caret can stand: the UTF-16 offsets of the grapheme boundaries, from 0 to the length, and which
// graphemes break lines.
struct Stops {
    std::vector<std::size_t> at{0};
    std::vector<bool> lineBreak;

    explicit Stops(const std::string& text) {
        for (const std::string& g : UTF16Text::graphemes(text)) {
            at.push_back(at.back() + UTF16Text::length(g));
            lineBreak.push_back(g == "\n" || g == "\r\n" || g == "\r");
        }
    }
    std::size_t count() const { return lineBreak.size(); }
    std::size_t indexOf(std::size_t location) const {
        return std::upper_bound(at.begin(), at.end(), location) - at.begin() - 1;
    }
    std::size_t lineStart(std::size_t i) const {
        while (i > 0 && !lineBreak[i - 1]) --i;
        return i;
    }
    std::size_t lineEnd(std::size_t i) const {
        while (i < count() && !lineBreak[i]) ++i;
        return i;
    }
};

}  // namespace

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    length_ = UTF16Text::length(text_);
    selection_ = {length_, 0};
    selectionBytes_ = std::pair{text_.size(), text_.size()};
    ++revision_;
}

void EditableText::setSelectedRange(TextRange range) {
    range.location = std::min(range.location, length_);
    range.length = std::min(range.length, length_ - range.location);
    if (range != selection_) selectionBytes_.reset();
    selection_ = range;
    ++revision_;
}

bool EditableText::replaceSelection(const std::string& replacement, const ShouldChange& shouldChange) {
    return replace(selection_, replacement, shouldChange);
}

bool EditableText::typeCharacters(const std::vector<std::string_view>& characters, const ShouldChange& shouldChange) {
    bool changed = false;
    std::unordered_set<std::string_view> refused;
    std::uint64_t refusedAt = revision_;
    for (const std::string_view character : characters) {
        if (refusedAt != revision_) {
            refused.clear();
            refusedAt = revision_;
        }
        if (refused.contains(character)) continue;
        if (replace(selection_, std::string(character), shouldChange)) {
            changed = true;
        } else if (refusedAt == revision_) {
            refused.insert(character);
        }
    }
    return changed;
}

bool EditableText::deleteBackward(const ShouldChange& shouldChange) {
    TextRange range = selection_.length > 0 ? selection_ : UTF16Text::graphemeBefore(text_, selection_.location);
    if (range.length == 0) return false;
    return replace(range, "", shouldChange);
}

bool EditableText::deleteForward(const ShouldChange& shouldChange) {
    Stops stops(text_);
    std::size_t i = stops.indexOf(selection_.location);
    TextRange range = selection_;
    if (range.length == 0 && i < stops.count()) range = {stops.at[i], stops.at[i + 1] - stops.at[i]};
    if (range.length == 0) return false;
    return replace(range, "", shouldChange);
}

bool EditableText::moveCaret(Key key) {
    Stops stops(text_);
    const std::size_t first = stops.indexOf(selection_.location), last = stops.indexOf(selection_.end());
    const bool selecting = selection_.length > 0;
    std::size_t to;
    switch (key) {
        case Key::left: to = selecting || first == 0 ? first : first - 1; break;
        case Key::right: to = selecting || last == stops.count() ? last : last + 1; break;
        case Key::home: to = stops.lineStart(first); break;
        case Key::end: to = stops.lineEnd(last); break;
        case Key::up: {
            const std::size_t start = stops.lineStart(first);
            if (start == 0) {
                to = 0;
                break;
            }
            const std::size_t above = stops.lineStart(start - 1);
            to = std::min(above + (first - start), start - 1);
            break;
        }
        case Key::down: {
            const std::size_t end = stops.lineEnd(last);
            if (end == stops.count()) {
                to = end;
                break;
            }
            const std::size_t below = end + 1;
            to = std::min(below + (last - stops.lineStart(last)), stops.lineEnd(below));
            break;
        }
        case Key::selectAll: setSelectedRange({0, stops.at.back()}); return true;
        default: return false;
    }
    setSelectedRange({stops.at[to], 0});
    return true;
}

std::string EditableText::selectedText() const {
    auto bytes = selectionBytes();
    return bytes ? text_.substr(bytes->first, bytes->second - bytes->first) : std::string();
}

std::optional<std::pair<std::size_t, std::size_t>> EditableText::selectionBytes() const {
    if (!selectionBytes_) selectionBytes_ = UTF16Text::byteRange(text_, selection_);
    return selectionBytes_;
}

bool EditableText::replace(TextRange range, const std::string& replacement, const ShouldChange& shouldChange) {
    if (shouldChange && !shouldChange(range, replacement)) return false;
    // The check may have changed the text itself.
    auto bytes = range == selection_ ? selectionBytes() : UTF16Text::byteRange(text_, range);
    if (!bytes) return false;
    text_.replace(bytes->first, bytes->second - bytes->first, replacement);
    const std::size_t units = UTF16Text::length(replacement);
    length_ = length_ - range.length + units;
    selection_ = {range.location + units, 0};
    const std::size_t caret = bytes->first + replacement.size();
    selectionBytes_ = std::pair{caret, caret};
    ++revision_;
    return true;
}

}  // namespace velk::ui
