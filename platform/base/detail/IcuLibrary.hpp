#pragma once
#include <unicode/ubrk.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <velk/base/Error.hpp>

namespace velk::base::detail {

// The Unicode library's entry points for case mapping, grapheme clusters and directions, from the system library
// opened the first time text needs them: a process that only starts the agent up never maps it (nor its large data
// file).
struct IcuLibrary {
    decltype(&ucasemap_open) caseMapOpen = nullptr;
    decltype(&ucasemap_close) caseMapClose = nullptr;
    decltype(&ucasemap_utf8ToLower) toLower = nullptr;
    decltype(&ucasemap_utf8ToUpper) toUpper = nullptr;
    decltype(&ucasemap_utf8ToTitle) toTitle = nullptr;
    decltype(&utext_openUTF8) textOpenUTF8 = nullptr;
    decltype(&utext_close) textClose = nullptr;
    decltype(&ubrk_open) breakOpen = nullptr;
    decltype(&ubrk_close) breakClose = nullptr;
    decltype(&ubrk_setUText) breakSetText = nullptr;
    decltype(&ubrk_next) breakNext = nullptr;
    decltype(&ubrk_preceding) breakPreceding = nullptr;
    decltype(&ubrk_following) breakFollowing = nullptr;
    decltype(&u_charDirection) charDirection = nullptr;

    // None, with the reason, when the library cannot be loaded.
    static const IcuLibrary* shared(Error* error = nullptr);
};

}  // namespace velk::base::detail
