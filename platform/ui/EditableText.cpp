/*
 * Keeps a text input's UTF-8 text with its selection held twice, as a UTF-16 range and as byte
 * offsets, and updates both together so that edits and caret keys work on bytes without recounting
 * from the start. Every edit goes through replace(), which asks the should-change check, rewrites
 * the bytes and puts the caret after the inserted text. A revision counter, bumped on every text
 * or selection change, shows when the check itself changed the text. Caret keys find lines by byte
 * searches and step over whole grapheme clusters.
 */
#include <velk/ui/EditableText.hpp>

#include <cstring>
#include <unordered_set>
#include <vector>

#include <velk/ui/UTF16Text.hpp>

namespace velk::ui {

namespace {

// Lines end at CR, LF or both; the searches run on bytes, so a key at the end of a long line costs a memory scan.
std::size_t lineStart(std::string_view text, std::size_t at) {
    std::size_t start = 0;
    // The last LF before `at`, then any CR after it, so the line starts after whichever break
    // comes last; for "a\r\nb" at 4 the LF at 2 gives 3, and for "a\rb" at 3 the CR at 1 gives 2.
    if (const void* lf = ::memrchr(text.data(), '\n', at)) start = static_cast<const char*>(lf) - text.data() + 1;
    if (const void* cr = ::memrchr(text.data() + start, '\r', at - start)) start = static_cast<const char*>(cr) - text.data() + 1;
    return start;
}

std::size_t lineEnd(std::string_view text, std::size_t at) {
    std::size_t end = text.size();
    // The first LF, then any CR before it, so a CRLF ends the line at its CR: "ab\r\n" from 0
    // gives 2.
    if (const void* lf = std::memchr(text.data() + at, '\n', end - at)) end = static_cast<const char*>(lf) - text.data();
    if (const void* cr = std::memchr(text.data() + at, '\r', end - at)) end = static_cast<const char*>(cr) - text.data();
    return end;
}

// The line break that ends the line before the one starting at `start` (> 0).
std::size_t breakBefore(std::string_view text, std::size_t start) {
    // A CRLF pair counts as one break: in "a\r\nb", start 3 gives 1, the CR.
    return start >= 2 && text[start - 2] == '\r' && text[start - 1] == '\n' ? start - 2 : start - 1;
}

std::size_t breakLength(std::string_view text, std::size_t at) {
    // 2 for a CRLF pair, else 1 for a lone CR or LF.
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

}  // namespace

void EditableText::setText(std::string text) {
    text_ = std::move(text);
    length_ = UTF16Text::length(text_);
    // The caret goes to the end in both forms, UTF-16 units and bytes.
    selection_ = {length_, 0};
    selectionBytes_ = {text_.size(), text_.size()};
    ++revision_;
}

void EditableText::setSelectedRange(TextRange range) {
    // The length is clamped against what remains after the location, so the range never runs past
    // the end: with 5 units, {7, 3} becomes {5, 0}.
    range.location = std::min(range.location, length_);
    range.length = std::min(range.length, length_ - range.location);
    // Only a character outside the basic plane can be split, and only by one unit.
    std::optional<std::size_t> start = UTF16Text::byteOffset(text_, range.location);
    // A location inside a pair moves back to the pair's start, and the length grows by one so the
    // end stays put: {3, 2} becomes {2, 3}.
    if (!start) {
        --range.location;
        ++range.length;
        start = UTF16Text::byteOffset(text_, range.location);
    }
    const std::string_view rest = std::string_view(text_).substr(*start);
    std::optional<std::size_t> length = UTF16Text::byteOffset(rest, range.length);
    // An end inside a pair is pulled back before that character, so the selection never holds half
    // of it.
    if (!length) length = UTF16Text::byteOffset(rest, --range.length);
    selection_ = range;
    selectionBytes_ = {*start, *start + *length};
    ++revision_;
}

bool EditableText::replaceSelection(const std::string& replacement, const ShouldChange& shouldChange) {
    return replace(selection_, selectionBytes_, replacement, shouldChange);
}

bool EditableText::typeCharacters(const std::vector<std::string_view>& characters, const ShouldChange& shouldChange) {
    bool changed = false;
    std::unordered_set<std::string_view> refused;
    // Refusals hold only for the revision they were made at; once anything changes, the set is
    // cleared, since the check may then answer differently.
    std::uint64_t refusedAt = revision_;
    for (const std::string_view character : characters) {
        if (refusedAt != revision_) {
            refused.clear();
            refusedAt = revision_;
        }
        if (refused.contains(character)) continue;
        if (replace(selection_, selectionBytes_, std::string(character), shouldChange)) {
            changed = true;
        } else if (refusedAt == revision_) {
            refused.insert(character);
        }
    }
    return changed;
}

bool EditableText::deleteBackward(const ShouldChange& shouldChange) {
    if (selection_.length > 0) return replace(selection_, selectionBytes_, "", shouldChange);
    const std::size_t caret = selectionBytes_.first;
    const std::size_t from = UTF16Text::graphemeStartBefore(text_, caret);
    // At the start of the text there is nothing to delete: the check is not asked and the result
    // is false.
    if (from == caret) return false;
    // The grapheme before the caret may be several UTF-16 units, so they are counted from its
    // bytes and the range given to the check covers all of them.
    const std::size_t units = UTF16Text::length(std::string_view(text_).substr(from, caret - from));
    return replace({selection_.location - units, units}, {from, caret}, "", shouldChange);
}

bool EditableText::deleteForward(const ShouldChange& shouldChange) {
    if (selection_.length > 0) return replace(selection_, selectionBytes_, "", shouldChange);
    const std::size_t caret = selectionBytes_.first;
    const std::size_t to = UTF16Text::graphemeEndAfter(text_, caret);
    // At the end of the text there is nothing to delete after the caret.
    if (to == caret) return false;
    const std::size_t units = UTF16Text::length(std::string_view(text_).substr(caret, to - caret));
    return replace({selection_.location, units}, {caret, to}, "", shouldChange);
}

bool EditableText::moveCaret(Key key) {
    const std::string_view text = text_;
    const auto [first, last] = selectionBytes_;
    // With a selection, Left and Right collapse it to its start or end rather than moving past it.
    const bool selecting = last > first;
    // Up and down keep the column, in characters, within the line they land on.
    const auto column = [&](std::size_t at) {
        const std::size_t start = lineStart(text, at);
        return UTF16Text::graphemeCount(text.substr(start, at - start));
    };
    std::size_t to;
    switch (key) {
        case Key::left: to = selecting ? first : UTF16Text::graphemeStartBefore(text, first); break;
        case Key::right: to = selecting ? last : UTF16Text::graphemeEndAfter(text, last); break;
        case Key::home: to = lineStart(text, first); break;
        case Key::end: to = lineEnd(text, last); break;
        case Key::up: {
            const std::size_t start = lineStart(text, first);
            // On the first line, Up goes to the text's start.
            if (start == 0) {
                to = 0;
                break;
            }
            // `end` is the previous line's break and `above` that line's start, so the target line
            // excludes the break.
            const std::size_t end = breakBefore(text, start), above = lineStart(text, end);
            // graphemePrefix walks the column's number of clusters into the target line, stopping
            // at its end when the line is shorter.
            to = above + UTF16Text::graphemePrefix(text.substr(above, end - above), column(first));
            break;
        }
        case Key::down: {
            const std::size_t end = lineEnd(text, last);
            // On the last line, Down goes to the text's end.
            if (end == text.size()) {
                to = end;
                break;
            }
            // Skips the whole break, both bytes of a CRLF.
            const std::size_t below = end + breakLength(text, end);
            to = below + UTF16Text::graphemePrefix(text.substr(below, lineEnd(text, below) - below), column(last));
            break;
        }
        case Key::selectAll:
            selection_ = {0, length_};
            selectionBytes_ = {0, text_.size()};
            ++revision_;
            return true;
        // Other keys leave the selection and revision untouched.
        default: return false;
    }
    placeCaret(to);
    return true;
}

void EditableText::placeCaret(std::size_t byte) {
    const std::string_view text = text_;
    const std::size_t from = selectionBytes_.first;
    // Only the span between the old selection start and the new byte is counted: from byte 2 at
    // location 2, moving right over a two-byte "é" gives byte 4 and location 3.
    const std::size_t location = byte >= from ? selection_.location + UTF16Text::length(text.substr(from, byte - from))
                                              : selection_.location - UTF16Text::length(text.substr(byte, from - byte));
    selection_ = {location, 0};
    selectionBytes_ = {byte, byte};
    ++revision_;
}

std::string EditableText::selectedText() const {
    return text_.substr(selectionBytes_.first, selectionBytes_.second - selectionBytes_.first);
}

bool EditableText::replace(TextRange range, std::pair<std::size_t, std::size_t> bytes, const std::string& replacement,
                           const ShouldChange& shouldChange) {
    const std::uint64_t asked = revision_;
    // With no check, every edit is allowed.
    if (shouldChange && !shouldChange(range, replacement)) return false;
    // The check may have changed the text itself: the range is then found in the new text.
    if (revision_ != asked) {
        // If the check changed the text, the UTF-16 range is located anew; a range no longer
        // inside the text fails the edit.
        auto found = UTF16Text::byteRange(text_, range);
        if (!found) return false;
        bytes = *found;
    }
    text_.replace(bytes.first, bytes.second - bytes.first, replacement);
    const std::size_t units = UTF16Text::length(replacement);
    // Adjusted rather than recounted: 10 units, replacing 3 with 1, gives 8.
    length_ = length_ - range.length + units;
    selection_ = {range.location + units, 0};
    const std::size_t caret = bytes.first + replacement.size();
    selectionBytes_ = {caret, caret};
    ++revision_;
    return true;
}

}  // namespace velk::ui
