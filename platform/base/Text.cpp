/*
 * Provides UTF-8 text helpers: trimming by the Unicode White_Space set, case mapping, hex
 * scanning, percent encoding and decoding, replacement and path components. Trimming walks code
 * points with ICU's UTF-8 macros and a fixed white-space table, so it works without the ICU
 * library loaded. Case mapping uses plain ASCII arithmetic when it can. Otherwise it calls the
 * lazily loaded ICU case-mapping functions, and it returns the input unchanged when they are
 * unavailable or fail.
 */
#include <velk/base/Text.hpp>

#include <unicode/utf8.h>

#include <algorithm>
#include <limits>
#include <memory>

#include <velk/base/detail/IcuLibrary.hpp>

namespace velk::base {

namespace {

// The White_Space property: small and fixed, so trimming never needs the Unicode library loaded.
bool isWhiteSpace(UChar32 c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Byte offset just past the leading white space (Unicode White_Space: includes line breaks).
std::size_t skipWhiteSpace(std::string_view text, std::size_t from = 0) {
    auto length = static_cast<int32_t>(text.size());
    auto offset = static_cast<int32_t>(from);
    while (offset < length) {
        int32_t next = offset;
        UChar32 point;
        U8_NEXT(text.data(), next, length, point);
        // A malformed sequence, where U8_NEXT yields a negative point, stops the skip, so invalid
        // bytes are kept rather than trimmed.
        if (point < 0 || !isWhiteSpace(point)) break;
        offset = next;
    }
    return static_cast<std::size_t>(offset);
}

// Byte offset of the end of the text once trailing white space is removed (never before `floor`).
std::size_t endWithoutWhiteSpace(std::string_view text, std::size_t floor) {
    auto offset = static_cast<int32_t>(text.size());
    auto start = static_cast<int32_t>(floor);
    // Stopping at floor means text made only of white space gives end == start in trim, and so an
    // empty result.
    while (offset > start) {
        // Back to the lead byte of the last character, then read it forwards: it must end where we stand.
        int32_t previous = offset - 1;
        // This steps back over continuation bytes (10xxxxxx), at most U8_MAX_LENGTH - 1 of them,
        // to find the last lead byte.
        while (previous > start && offset - previous < U8_MAX_LENGTH &&
               (static_cast<unsigned char>(text[static_cast<std::size_t>(previous)]) & 0xC0) == 0x80) {
            --previous;
        }
        int32_t next = previous;
        UChar32 point;
        U8_NEXT(text.data(), next, offset, point);
        // If decoding forward from that lead does not end exactly at offset, the bytes are
        // malformed and trimming stops there.
        if (next != offset || point < 0 || !isWhiteSpace(point)) break;
        offset = previous;
    }
    return static_cast<std::size_t>(offset);
}

enum class Case { upper, lower, title };

// Runs one ICU case mapping over UTF-8, growing the buffer once if needed; the input back on failure (the
// library missing included).
std::string mapCase(std::string_view text, Case mapping) {
    // ASCII needs no tables for upper and lower case (colours in hex, file extensions).
    if (mapping != Case::title &&
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Only a–z or A–Z are shifted, by the fixed distance between the two ranges; every other
        // byte is copied.
        std::string result(text);
        for (char& c : result) {
            if (mapping == Case::upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (mapping == Case::lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return result;
    }
    const detail::IcuLibrary* icu = detail::IcuLibrary::shared();
    if (!icu) return std::string(text);
    const auto function = [icu, mapping](UCaseMap* map, char* dest, int32_t capacity, const char* source,
                                         int32_t length, UErrorCode* status) {
        switch (mapping) {
            case Case::upper: return icu->toUpper(map, dest, capacity, source, length, status);
            case Case::lower: return icu->toLower(map, dest, capacity, source, length, status);
            case Case::title: return icu->toTitle(map, dest, capacity, source, length, status);
        }
        return 0;
    };
    UErrorCode status = U_ZERO_ERROR;
    // The case map is closed through the library's own function when map leaves scope, on every
    // return path.
    std::unique_ptr<UCaseMap, decltype(icu->caseMapClose)> map(icu->caseMapOpen("", 0, &status), icu->caseMapClose);
    if (U_FAILURE(status)) return std::string(text);
    // The buffer starts at one and a half times the input plus 4, so 10 bytes get 19 because
    // mapping can lengthen text. A larger need shows up as overflow.
    std::string result(text.size() + text.size() / 2 + 4, '\0');
    auto length = static_cast<int32_t>(text.size());
    int32_t needed = function(map.get(), result.data(), static_cast<int32_t>(result.size()), text.data(), length, &status);
    // On overflow the first call reports the length needed, so the second call gets a buffer of
    // exactly that size.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        result.assign(static_cast<std::size_t>(needed), '\0');
        needed = function(map.get(), result.data(), needed, text.data(), length, &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    result.resize(static_cast<std::size_t>(needed));
    return result;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string trim(std::string_view text) {
    std::size_t start = skipWhiteSpace(text);
    std::size_t end = endWithoutWhiteSpace(text, start);
    return std::string(text.substr(start, end - start));
}

std::string toUpper(std::string_view text) {
    return mapCase(text, Case::upper);
}

std::string toLower(std::string_view text) {
    return mapCase(text, Case::lower);
}

std::string capitalized(std::string_view text) {
    return mapCase(text, Case::title);
}

// Leading white space is skipped and an optional 0x prefix is taken. The scan stops at the first
// non-hex character, and whatever follows it is ignored.
std::optional<unsigned long long> scanHexInt(std::string_view text) {
    std::size_t position = skipWhiteSpace(text);
    // The prefix counts only when a digit follows it; otherwise the "0" is itself the number.
    if (position + 2 < text.size() && text[position] == '0' &&
        (text[position + 1] == 'x' || text[position + 1] == 'X') && hexDigitValue(text[position + 2]) >= 0) {
        position += 2;
    }
    constexpr auto kMax = std::numeric_limits<unsigned long long>::max();
    unsigned long long value = 0;
    bool readDigit = false;
    for (; position < text.size(); ++position) {
        int digit = hexDigitValue(text[position]);
        if (digit < 0) break;
        readDigit = true;
        // Past the largest value the scan saturates and keeps consuming digits.
        value = value > (kMax >> 4) ? kMax : (value << 4) | static_cast<unsigned long long>(digit);
    }
    // Text with no hex digit where the number starts, such as "" or " g1", gives none. "0xg" gives
    // 0, because the prefix was not taken and the "0" was read.
    if (!readDigit) return std::nullopt;
    return value;
}

std::string percentEncode(std::string_view text, std::string_view keep) {
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        // Letters, digits, - . _ ~ and any byte in keep pass. Every other byte, each byte of a
        // multibyte UTF-8 character included, becomes %XX in upper-case hex, so a space becomes
        // %20.
        if (isUnreserved(c) || keep.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            encoded += '%';
            encoded += kUpperHexDigits[byte >> 4];
            encoded += kUpperHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // A '%' needs two characters after it; when they are cut short, the whole decode fails
        // rather than keeping the '%'.
        if (i + 2 >= text.size()) return std::nullopt;
        int high = hexDigitValue(text[i + 1]);
        int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // For example, "%2f" gives high 2 and low 15, so the byte is 0x2F.
        decoded += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return decoded;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a prefix longer than the text simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    // The search resumes after the inserted text, so a replacement that contains from, such as "a"
    // to "aa", is not replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string lastPathComponent(std::string_view path) {
    const std::size_t end = path.find_last_not_of('/');
    // A path made only of slashes gives "/", and an empty path gives an empty name.
    if (end == std::string_view::npos) return path.empty() ? std::string() : "/";
    // Trailing slashes are dropped first, so "a/b/" yields "b".
    path = path.substr(0, end + 1);
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string pathExtension(std::string_view path) {
    const std::string component = lastPathComponent(path);
    const std::size_t dot = component.rfind('.');
    // There is no extension with no dot, a leading dot (".profile") or a trailing dot ("a.");
    // "x.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0 || dot + 1 == component.size()) return {};
    return component.substr(dot + 1);
}

}  // namespace velk::base
