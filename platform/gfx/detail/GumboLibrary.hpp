#pragma once
#include <gumbo.h>

#include <velk/base/Error.hpp>

namespace velk::gfx::detail {

// The HTML parser's entry points, from the system library opened the first time HTML is read: a process that shows
// no HTML text never maps it.
struct GumboLibrary {
    decltype(&gumbo_parse_with_options) parseWithOptions = nullptr;
    decltype(&gumbo_get_attribute) getAttribute = nullptr;
    const GumboOptions* defaultOptions = nullptr;

    // None, with the reason, when the library cannot be loaded.
    static const GumboLibrary* shared(base::Error* error = nullptr);
};

}  // namespace velk::gfx::detail
