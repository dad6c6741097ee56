#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::base {

// UTF-8 text by ICU's rules (no overlong forms, no encoded surrogates, nothing past U+10FFFF), for the whole
// tree. Where text is read leniently, each byte that starts no well-formed sequence stands for one U+FFFD.
class UTF8 {
public:
    static constexpr char32_t kReplacementCharacter = 0xFFFD;

    struct Decoded {
        char32_t code;
        std::size_t length;  // bytes
    };
    // The well-formed sequence at the start of `text`; none when it is not one (or `text` is empty).
    static std::optional<Decoded> decode(std::string_view text);
    // The sequence at the start of lenient text: a malformed byte is one replacement character.
    static Decoded decodeLenient(std::string_view text);
    // The length of the well-formed sequence at the start of `text`, 0 when it is not one.
    static std::size_t sequenceLength(std::string_view text);
    static bool isValid(std::string_view text);
    // Each byte that starts no well-formed sequence becomes U+FFFD.
    static std::string repaired(std::string_view text);
    // The text split into characters (code points); a stray byte counts as one.
    static std::vector<std::string_view> characters(std::string_view text);

    // Appends the code point's bytes; false, with nothing appended, for a surrogate or past U+10FFFF.
    static bool append(std::string& out, char32_t code);

    // UTF-16 units of lenient text (a character outside the basic plane counts two).
    static std::size_t utf16Length(std::string_view text);
    // The bytes of the text's leading run of ASCII, read a word at a time.
    static std::size_t asciiPrefix(std::string_view text);
    static std::size_t utf16Units(char32_t code);
    static bool isLeadSurrogate(char32_t unit);
    static bool isTrailSurrogate(char32_t unit);
    // The character a lead and a trail surrogate stand for together.
    static char32_t combineSurrogates(char32_t lead, char32_t trail);
};

}  // namespace velk::base
