#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include <velk/base/Error.hpp>
#include <velk/base/Value.hpp>

namespace velk::base {

// Bounds for JSON from a peer: a body larger or nested deeper than any sane reply is refused before it is
// parsed, so it can neither exhaust memory nor overflow the stack of code that walks the value.
struct JSONLimits {
    std::size_t maxBytes = 1 << 20;
    int maxDepth = 32;

    // parseJSON within the limits; a body beyond them fails with an error saying which limit it broke.
    std::optional<Value> parse(std::string_view bytes, Error* error = nullptr) const;
    // The deepest nesting of arrays and objects in the text (brackets inside strings do not count).
    static int nestingDepth(std::string_view bytes);
};

}  // namespace velk::base
