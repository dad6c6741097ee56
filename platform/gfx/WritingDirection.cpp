/*
 * Finds a text's direction from its first strong character, judging ASCII inline and asking the
 * Unicode library only about other characters.
 */
#include <velk/gfx/WritingDirection.hpp>

#include <velk/base/UTF8.hpp>
#include <velk/base/detail/IcuLibrary.hpp>

namespace velk::gfx {

WritingDirection firstStrongDirection(std::string_view utf8) {
    const base::detail::IcuLibrary* icu = nullptr;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // ASCII letters are left to right and the rest of ASCII is weak: most text needs no library.
        if (c < 0x80) {
            // Setting bit 0x20 folds capitals onto lower case, so 'A' (0x41) becomes 'a' (0x61).
            if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return WritingDirection::leftToRight;
            ++i;
            continue;
        }
        // The library is looked up only once a non-ASCII byte appears; where it is missing, such
        // characters count as weak.
        if (!icu) icu = base::detail::IcuLibrary::shared();
        const base::UTF8::Decoded decoded = base::UTF8::decodeLenient(utf8.substr(i));
        if (icu) {
            switch (icu->charDirection(static_cast<UChar32>(decoded.code))) {
                case U_LEFT_TO_RIGHT: return WritingDirection::leftToRight;
                case U_RIGHT_TO_LEFT:
                case U_RIGHT_TO_LEFT_ARABIC: return WritingDirection::rightToLeft;
                default: break;
            }
        }
        // Steps over the whole decoded sequence, so the next byte read starts a character.
        i += decoded.length;
    }
    return WritingDirection::natural;
}

}  // namespace velk::gfx
