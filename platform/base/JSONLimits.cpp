/*
 * Checks JSON text against two bounds before handing it to parseJSON. parse first compares the
 * byte count with maxBytes, then scans the text once with nestingDepth, and only text within both
 * limits reaches the parser.
 */
#include <velk/base/JSONLimits.hpp>

#include <algorithm>
#include <string>

namespace velk::base {

namespace {
constexpr const char* kDomain = "velk.base.JSONLimits";
enum Code { kTooLarge = 1, kTooDeep = 2 };
}  // namespace

// Counts brackets outside strings; an escape flag keeps an escaped quote from ending a string. For
// {"a":[1,"]"]} the depth peaks at 2, because the bracket in "]" is ignored.
int JSONLimits::nestingDepth(std::string_view bytes) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : bytes) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::optional<Value> JSONLimits::parse(std::string_view bytes, Error* error) const {
    if (bytes.size() > maxBytes) {
        if (error) {
            *error = Error{kDomain, kTooLarge,
                           "The JSON text has " + std::to_string(bytes.size()) + " bytes, more than the " +
                               std::to_string(maxBytes) + " accepted."};
        }
        return std::nullopt;
    }
    // The size check comes first, so an oversized body is refused without being scanned.
    if (nestingDepth(bytes) > maxDepth) {
        if (error) {
            *error = Error{kDomain, kTooDeep,
                           "The JSON text is nested more than " + std::to_string(maxDepth) + " levels deep."};
        }
        return std::nullopt;
    }
    return parseJSON(bytes, error);
}

}  // namespace velk::base
