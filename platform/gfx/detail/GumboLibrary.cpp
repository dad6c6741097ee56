/*
 * Opens the HTML parser's library on the first call, through a function-local static table, and
 * binds its parse function, attribute lookup and default options; the library counts as loaded
 * only when all three bind.
 */
#include <velk/gfx/detail/GumboLibrary.hpp>

#include <velk/base/LibraryTable.hpp>

namespace velk::gfx::detail {

const GumboLibrary* GumboLibrary::shared(base::Error* error) {
    static const base::LibraryTable<GumboLibrary> table(
        VELK_GUMBO_SONAME, "Reading HTML text", [](const base::SharedLibrary& library, GumboLibrary& gumbo, base::Error* e) {
            return library.bind(gumbo.parseWithOptions, "gumbo_parse_with_options", e) &&
                   library.bind(gumbo.getAttribute, "gumbo_get_attribute", e) &&
                   library.bind(gumbo.defaultOptions, "kGumboDefaultOptions", e);
        });
    return table.get(error);
}

}  // namespace velk::gfx::detail
