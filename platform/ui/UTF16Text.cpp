#include <velk/ui/UTF16Text.hpp>

#include <algorithm>
#include <memory>

#include <velk/base/UTF8.hpp>
#include <velk/base/detail/IcuLibrary.hpp>

namespace velk::ui {

namespace {

// Byte offset of a UTF-16 position; none past the end or inside a surrogate pair.
std::optional<std::size_t> byteOffset(std::string_view text, std::size_t units) {
    std::size_t i = 0, counted = 0;
    while (counted < units) {
        if (i >= text.size()) return std::nullopt;
        if (static_cast<unsigned char>(text[i]) < 0x80) {  // ASCII: one byte, one unit
            ++i;
            ++counted;
            continue;
        }
        const auto [code, size] = base::UTF8::decodeLenient(text.substr(i));
        counted += base::UTF8::utf16Units(code);
        i += size;
    }
    if (counted != units) return std::nullopt;
    return i;
}

// Grapheme cluster boundaries as byte offsets, the start and the end included.
std::vector<std::size_t> boundaries(std::string_view text) {
    std::vector<std::size_t> result;
    result.reserve(text.size() + 1);  // a boundary a byte at most
    result.push_back(0);
    // Text without a byte past ASCII breaks between every two, but CR LF, without the Unicode library.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (std::size_t i = 1; i <= text.size(); ++i) {
            if (i < text.size() && text[i - 1] == '\r' && text[i] == '\n') continue;
            result.push_back(i);
        }
        return result;
    }
    const base::detail::IcuLibrary* icu = base::detail::IcuLibrary::shared();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        icu ? icu->textOpenUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status) : nullptr,
        icu ? icu->textClose : nullptr);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
        icu ? icu->breakOpen(UBRK_CHARACTER, "", nullptr, 0, &status) : nullptr, icu ? icu->breakClose : nullptr);
    if (!icu || U_FAILURE(status)) {
        // Without ICU's rules, every code point stands alone.
        for (std::size_t i = 0; i < text.size();) {
            i += base::UTF8::decodeLenient(text.substr(i)).length;
            result.push_back(i);
        }
        return result;
    }
    icu->breakSetText(breaks.get(), utext.get(), &status);
    for (int32_t b = icu->breakNext(breaks.get()); b != UBRK_DONE; b = icu->breakNext(breaks.get())) {
        result.push_back(static_cast<std::size_t>(b));
    }
    return result;
}

}  // namespace

std::size_t UTF16Text::length(std::string_view utf8) { return base::UTF8::utf16Length(utf8); }

std::optional<std::pair<std::size_t, std::size_t>> UTF16Text::byteRange(std::string_view utf8, TextRange range) {
    auto start = byteOffset(utf8, range.location);
    if (!start) return std::nullopt;
    auto end = byteOffset(utf8.substr(*start), range.length);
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

std::size_t UTF16Text::graphemeCount(std::string_view utf8) { return boundaries(utf8).size() - 1; }

std::vector<std::size_t> UTF16Text::graphemeBoundaries(std::string_view utf8) { return boundaries(utf8); }

std::vector<std::string> UTF16Text::graphemes(std::string_view utf8) {
    std::vector<std::size_t> cuts = boundaries(utf8);
    std::vector<std::string> result;
    for (std::size_t i = 1; i < cuts.size(); ++i) result.emplace_back(utf8.substr(cuts[i - 1], cuts[i] - cuts[i - 1]));
    return result;
}

TextRange UTF16Text::graphemeBefore(std::string_view utf8, std::size_t location) {
    auto end = byteOffset(utf8, location);
    if (!end || *end == 0) return {location, 0};
    std::size_t start = 0;
    for (std::size_t cut : boundaries(utf8.substr(0, *end))) {
        if (cut < *end) start = cut;
    }
    std::size_t units = length(utf8.substr(start, *end - start));
    return {location - units, units};
}

}  // namespace velk::ui
