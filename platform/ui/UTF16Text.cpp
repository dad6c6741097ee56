#include <velk/ui/UTF16Text.hpp>

#include <algorithm>

#include <velk/base/UTF8.hpp>
#include <velk/base/detail/IcuLibrary.hpp>

namespace velk::ui {

namespace {

using base::UTF8;

bool ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Byte offset of a UTF-16 position; none past the end or inside a surrogate pair.
std::optional<std::size_t> offsetOf(std::string_view text, std::size_t units) {
    std::size_t i = 0, counted = 0;
    while (counted < units) {
        if (i >= text.size()) return std::nullopt;
        // ASCII, a unit a byte, goes a run at a time.
        const std::size_t run = UTF8::asciiPrefix(text.substr(i, units - counted));
        if (run > 0) {
            i += run;
            counted += run;
            continue;
        }
        const auto [code, size] = UTF8::decodeLenient(text.substr(i));
        counted += UTF8::utf16Units(code);
        i += size;
    }
    if (counted != units) return std::nullopt;
    return i;
}

// ICU's grapheme breaks over the text, read in place (no copy, and nothing read until asked); not ok() without
// the library.
class Breaks {
public:
    explicit Breaks(std::string_view text) : icu_(base::detail::IcuLibrary::shared()) {
        if (!icu_) return;
        UErrorCode status = U_ZERO_ERROR;
        text_ = icu_->textOpenUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        iterator_ = icu_->breakOpen(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_SUCCESS(status)) icu_->breakSetText(iterator_, text_, &status);
        ok_ = U_SUCCESS(status) && text_ && iterator_;
    }
    ~Breaks() {
        if (iterator_) icu_->breakClose(iterator_);
        if (text_) icu_->textClose(text_);
    }
    Breaks(const Breaks&) = delete;
    Breaks& operator=(const Breaks&) = delete;

    bool ok() const { return ok_; }
    const base::detail::IcuLibrary& icu() const { return *icu_; }
    UBreakIterator* iterator() const { return iterator_; }

private:
    const base::detail::IcuLibrary* icu_;
    UText* text_ = nullptr;
    UBreakIterator* iterator_ = nullptr;
    bool ok_ = false;
};

// Grapheme cluster boundaries as byte offsets, the start and the end included.
std::vector<std::size_t> boundaries(std::string_view text) {
    std::vector<std::size_t> result;
    result.reserve(text.size() + 1);  // a boundary a byte at most
    result.push_back(0);
    // Text without a byte past ASCII breaks between every two, but CR LF, without the Unicode library.
    if (UTF8::asciiPrefix(text) == text.size()) {
        for (std::size_t i = 1; i <= text.size(); ++i) {
            if (i < text.size() && text[i - 1] == '\r' && text[i] == '\n') continue;
            result.push_back(i);
        }
        return result;
    }
    const Breaks breaks(text);
    if (!breaks.ok()) {
        // Without ICU's rules, every code point stands alone.
        for (std::size_t i = 0; i < text.size();) {
            i += UTF8::decodeLenient(text.substr(i)).length;
            result.push_back(i);
        }
        return result;
    }
    for (int32_t b = breaks.icu().breakNext(breaks.iterator()); b != UBRK_DONE; b = breaks.icu().breakNext(breaks.iterator())) {
        result.push_back(static_cast<std::size_t>(b));
    }
    return result;
}

}  // namespace

std::size_t UTF16Text::length(std::string_view utf8) { return UTF8::utf16Length(utf8); }

std::optional<std::size_t> UTF16Text::byteOffset(std::string_view utf8, std::size_t units) { return offsetOf(utf8, units); }

std::optional<std::pair<std::size_t, std::size_t>> UTF16Text::byteRange(std::string_view utf8, TextRange range) {
    auto start = offsetOf(utf8, range.location);
    if (!start) return std::nullopt;
    auto end = offsetOf(utf8.substr(*start), range.length);
    if (!end) return std::nullopt;
    return std::make_pair(*start, *start + *end);
}

std::optional<std::string> UTF16Text::replacing(std::string_view utf8, TextRange range, std::string_view replacement) {
    auto bytes = byteRange(utf8, range);
    if (!bytes) return std::nullopt;
    std::string result(utf8.substr(0, bytes->first));
    result += replacement;
    result += utf8.substr(bytes->second);
    return result;
}

std::size_t UTF16Text::graphemeCount(std::string_view utf8) {
    // ASCII: a grapheme a byte, but CR LF.
    if (UTF8::asciiPrefix(utf8) == utf8.size()) {
        std::size_t pairs = 0;
        for (std::size_t at = utf8.find("\r\n"); at != std::string_view::npos; at = utf8.find("\r\n", at + 2)) ++pairs;
        return utf8.size() - pairs;
    }
    return boundaries(utf8).size() - 1;
}

std::vector<std::size_t> UTF16Text::graphemeBoundaries(std::string_view utf8) { return boundaries(utf8); }

std::vector<std::string> UTF16Text::graphemes(std::string_view utf8) {
    std::vector<std::size_t> cuts = boundaries(utf8);
    std::vector<std::string> result;
    for (std::size_t i = 1; i < cuts.size(); ++i) result.emplace_back(utf8.substr(cuts[i - 1], cuts[i] - cuts[i - 1]));
    return result;
}

// Between two ASCII characters there is always a boundary, but inside CR LF: most text needs no rules at all.
std::size_t UTF16Text::graphemeStartBefore(std::string_view utf8, std::size_t byte) {
    byte = std::min(byte, utf8.size());
    if (byte == 0) return 0;
    if (ascii(utf8[byte - 1]) && (byte == utf8.size() || ascii(utf8[byte])) && (byte == 1 || ascii(utf8[byte - 2]))) {
        return byte >= 2 && utf8[byte - 2] == '\r' && utf8[byte - 1] == '\n' ? byte - 2 : byte - 1;
    }
    const Breaks breaks(utf8);
    if (!breaks.ok()) {
        std::size_t start = byte - 1;
        while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
        return start;
    }
    const int32_t before = breaks.icu().breakPreceding(breaks.iterator(), static_cast<int32_t>(byte));
    return before == UBRK_DONE ? 0 : static_cast<std::size_t>(before);
}

std::size_t UTF16Text::graphemeEndAfter(std::string_view utf8, std::size_t byte) {
    if (byte >= utf8.size()) return utf8.size();
    if (ascii(utf8[byte]) && (byte + 1 == utf8.size() || ascii(utf8[byte + 1]))) {
        return utf8[byte] == '\r' && byte + 1 < utf8.size() && utf8[byte + 1] == '\n' ? byte + 2 : byte + 1;
    }
    const Breaks breaks(utf8);
    if (!breaks.ok()) return byte + UTF8::decodeLenient(utf8.substr(byte)).length;
    const int32_t after = breaks.icu().breakFollowing(breaks.iterator(), static_cast<int32_t>(byte));
    return after == UBRK_DONE ? utf8.size() : static_cast<std::size_t>(after);
}

std::size_t UTF16Text::graphemePrefix(std::string_view utf8, std::size_t count) {
    // Within ASCII without CR a byte is a grapheme, and the next ASCII byte starts another.
    const std::size_t plain = std::min(UTF8::asciiPrefix(utf8), utf8.find('\r'));
    if (count < plain || (plain == utf8.size() && count >= plain)) return std::min(count, utf8.size());
    const std::vector<std::size_t> cuts = boundaries(utf8);
    return cuts[std::min(count, cuts.size() - 1)];
}

}  // namespace velk::ui
