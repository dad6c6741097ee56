/*
 * Validates, repairs and splits UTF-8 byte text. Every function walks the text one sequence at a
 * time through utf8SequenceLength, which checks the lead byte, the second byte's range and the
 * continuation bytes.
 */
#include <velk/agent/UTF8Text.hpp>

#include <algorithm>

namespace velk {

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // ASCII bytes stand alone as one-byte sequences.
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        // Continuation bytes, the overlong leads 0xC0 and 0xC1, and every lead above 0xF4 start no
        // sequence.
        return 0;
    }
    // A sequence cut short by the end of the text is rejected too.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    // The third and fourth bytes only need to be continuation bytes, because the stricter range
    // was already checked on the second byte.
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isValidUTF8(std::string_view text) {
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

std::string repairedUTF8(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            // Only one byte is dropped per replacement, so a cut-off E2 82 at the end yields two
            // U+FFFD characters.
            text.remove_prefix(1);
        } else {
            result += text.substr(0, length);
            text.remove_prefix(length);
        }
    }
    return result;
}

std::vector<std::string_view> utf8Characters(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        // A stray byte is taken on its own, so the loop always advances.
        const std::size_t length = std::max<std::size_t>(utf8SequenceLength(text), 1);
        result.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return result;
}

}  // namespace velk
