/*
 * Builds the UTF-8 helpers on ICU's macros. decode reads one sequence. The lenient reading, the
 * validity check, repair and splitting all step through text with decode, and where it fails they
 * take a single byte, as U+FFFD or as a stray character. utf16Length mixes a word-wide ASCII scan
 * with lenient decoding.
 */
#include <velk/base/UTF8.hpp>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velk::base {

std::optional<UTF8::Decoded> UTF8::decode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The cap makes U8_NEXT look at no more than one sequence's bytes. It also keeps the int32
    // length from overflowing on very long text.
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), U8_MAX_LENGTH));
    std::int32_t i = 0;
    UChar32 code = 0;
    U8_NEXT(bytes, i, length, code);
    // U8_NEXT sets a negative code for an ill-formed sequence.
    if (code < 0) return std::nullopt;
    return Decoded{static_cast<char32_t>(code), static_cast<std::size_t>(i)};
}

UTF8::Decoded UTF8::decodeLenient(std::string_view text) {
    // A failed byte counts as length 1, so callers step past it and try again from the next byte.
    return decode(text).value_or(Decoded{kReplacementCharacter, 1});
}

std::size_t UTF8::sequenceLength(std::string_view text) {
    const auto decoded = decode(text);
    return decoded ? decoded->length : 0;
}

bool UTF8::isValid(std::string_view text) {
    for (std::size_t length; !text.empty(); text.remove_prefix(length)) {
        length = sequenceLength(text);
        if (length == 0) return false;
    }
    return true;
}

std::string UTF8::repaired(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        if (length == 0) {
            // U+FFFD takes three bytes in UTF-8, so the result can grow past the reserved size:
            // "\xFF" becomes three bytes.
            append(result, kReplacementCharacter);
            text.remove_prefix(1);
        } else {
            result += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return result;
}

std::vector<std::string_view> UTF8::characters(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        // The views point into the caller's buffer and are valid only while that buffer lives.
        const std::size_t length = decodeLenient(text).length;
        result.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return result;
}

bool UTF8::append(std::string& out, char32_t code) {
    // U8_APPEND_UNSAFE does no checking, so a surrogate or a code point past U+10FFFF is refused
    // here, before it is written.
    if (code > 0x10FFFF || U_IS_SURROGATE(code)) return false;
    std::uint8_t bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, code);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return true;
}

std::size_t UTF8::asciiPrefix(std::string_view text) {
    // This mask holds the high bit of each of 8 bytes. With 10 ASCII bytes and then "é", the first
    // word is clean and i becomes 8; the byte loop then stops at 10. memcpy reads the word without
    // needing alignment.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    std::size_t i = 0;
    for (std::uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & kHighBits) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

std::size_t UTF8::utf16Length(std::string_view text) {
    std::size_t units = 0;
    while (!text.empty()) {
        // A run of ASCII, a unit a byte, goes at once: long texts are mostly that.
        const std::size_t ascii = asciiPrefix(text);
        units += ascii;
        text.remove_prefix(ascii);
        if (text.empty()) break;
        const Decoded decoded = decodeLenient(text);
        // "a" followed by a character outside the basic plane gives 1 + 2 = 3 units. A malformed
        // byte counts as one U+FFFD, which is one unit.
        units += utf16Units(decoded.code);
        text.remove_prefix(decoded.length);
    }
    return units;
}

std::size_t UTF8::utf16Units(char32_t code) { return static_cast<std::size_t>(U16_LENGTH(code)); }

bool UTF8::isLeadSurrogate(char32_t unit) { return U16_IS_LEAD(unit); }

bool UTF8::isTrailSurrogate(char32_t unit) { return U16_IS_TRAIL(unit); }

char32_t UTF8::combineSurrogates(char32_t lead, char32_t trail) {
    // The result means something only when isLeadSurrogate and isTrailSurrogate both hold for the
    // two inputs.
    return static_cast<char32_t>(U16_GET_SUPPLEMENTARY(lead, trail));
}

}  // namespace velk::base
