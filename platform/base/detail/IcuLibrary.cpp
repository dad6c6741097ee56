/*
 * Loads the system Unicode library on first use and binds every entry point of IcuLibrary by the
 * versioned name the library exports. The table is a function-local static, so building it runs
 * once, and every call of shared gets the same table or the same failure. The binds are chained
 * with &&, so the first missing symbol stops the chain and leaves its reason in e.
 */
#include <velk/base/detail/IcuLibrary.hpp>

#include <velk/base/LibraryTable.hpp>

// The library's names carry its version ("ubrk_open_72"); the headers rename each call to it, so the name as
// written expands to the one to look up.
#define VELK_ICU_NAME_TEXT(name) #name
// Two steps so the argument is macro-expanded before # makes it text: the header's renaming
// applies, so ucasemap_open is looked up by its versioned name.
#define VELK_ICU_NAME(name) VELK_ICU_NAME_TEXT(name)

namespace velk::base::detail {

const IcuLibrary* IcuLibrary::shared(Error* error) {
    static const LibraryTable<IcuLibrary> table(
        VELK_ICU_SONAME, "Case mapping and character boundaries", [](const SharedLibrary& library, IcuLibrary& icu, Error* e) {
            return library.bind(icu.caseMapOpen, VELK_ICU_NAME(ucasemap_open), e) &&
                   library.bind(icu.caseMapClose, VELK_ICU_NAME(ucasemap_close), e) &&
                   library.bind(icu.toLower, VELK_ICU_NAME(ucasemap_utf8ToLower), e) &&
                   library.bind(icu.toUpper, VELK_ICU_NAME(ucasemap_utf8ToUpper), e) &&
                   library.bind(icu.toTitle, VELK_ICU_NAME(ucasemap_utf8ToTitle), e) &&
                   library.bind(icu.textOpenUTF8, VELK_ICU_NAME(utext_openUTF8), e) &&
                   library.bind(icu.textClose, VELK_ICU_NAME(utext_close), e) &&
                   library.bind(icu.breakOpen, VELK_ICU_NAME(ubrk_open), e) &&
                   library.bind(icu.breakClose, VELK_ICU_NAME(ubrk_close), e) &&
                   library.bind(icu.breakSetText, VELK_ICU_NAME(ubrk_setUText), e) &&
                   library.bind(icu.breakNext, VELK_ICU_NAME(ubrk_next), e) &&
                   library.bind(icu.breakPreceding, VELK_ICU_NAME(ubrk_preceding), e) &&
                   library.bind(icu.breakFollowing, VELK_ICU_NAME(ubrk_following), e) &&
                   library.bind(icu.charDirection, VELK_ICU_NAME(u_charDirection), e);
        });
    return table.get(error);
}

}  // namespace velk::base::detail
