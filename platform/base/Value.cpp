/*
 * Implements the typed dictionary readers, JSON reading and writing, and the console description
 * on top of nlohmann::json. Each dictionary reader goes through member, which gives null for a
 * missing key or a non-object, so every reader falls back the same way. parseJSON screens the raw
 * bytes (blank, too deep) before the library parses them, then refuses a scalar top level;
 * writeJSON screens for non-finite numbers before dumping. describeJSON uses the library's dump
 * for shallow values and walks deeper ones with a stack of its own. Failures are told only through
 * the optional Error pointer.
 */
#include <velk/base/Value.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velk::base {

namespace {

constexpr const char* kJSONDomain = "velk.base.JSON";

// Callers tell cases apart by these codes; kMalformed covers every exception the parser throws.
enum JSONErrorCode {
    kMalformed = 1,
    kEmptyBody = 2,
    kTopLevelScalar = 3,
    kInvalidText = 4,
    kNonFiniteNumber = 5,
    kTooDeep = 6,
};

// A non-object counts as a missing key, so a reader handed an array or a scalar returns its
// fallback.
const Value* member(const Value& dict, std::string_view key) {
    if (!dict.is_object()) return nullptr;
    auto found = dict.find(key);
    return found == dict.end() ? nullptr : &*found;
}

// With a null pointer the reason is dropped and the caller learns only of the failure.
void report(Error* error, int code, std::string description) {
    if (error) *error = Error{kJSONDomain, code, std::move(description)};
}

// A scan over the brackets outside texts; the parser itself would build any depth.
bool nestsTooDeep(std::string_view bytes) {
    // A backslash inside a text skips the next byte, so an escaped quote does not end the text;
    // brackets inside texts never count, and a stray closer at depth 0 is ignored. For `[["["]]`
    // the depth peaks at 2.
    std::size_t depth = 0;
    bool inText = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (inText) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inText = false;
            }
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            // Counted on opening: with the limit at 512, the 513th open bracket returns true.
            if (++depth > kMaxJSONDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Indent -1 keeps it on one line; the replace handler substitutes for invalid UTF-8 instead of
// throwing.
std::string oneLine(const Value& value) { return value.dump(-1, ' ', false, Value::error_handler_t::replace); }

// Whether the value nests no deeper than `limit`; it looks no deeper than that.
bool nestsWithin(const Value& value, std::size_t limit) {
    // A scalar passes at any limit; a container needs one level of limit. For [[1]] with limit 1
    // the inner array is reached with limit 0 and fails.
    if (!value.is_structured()) return true;
    if (limit == 0) return false;
    for (const auto& element : value) {
        if (!nestsWithin(element, limit - 1)) return false;
    }
    return true;
}

bool hasNonFiniteNumber(const Value& value) {
    // Only the float kind can be NaN or infinite; integers pass untested.
    if (value.is_number_float()) return !std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (hasNonFiniteNumber(element)) return true;
        }
    }
    return false;
}

}  // namespace

std::string textOr(const Value& dict, std::string_view key, std::string fallback) {
    const Value* found = member(dict, key);
    return found && found->is_string() ? found->get<std::string>() : std::move(fallback);
}

bool flagOr(const Value& dict, std::string_view key, bool fallback) {
    const Value* found = member(dict, key);
    return found && found->is_boolean() ? found->get<bool>() : fallback;
}

double numberOr(const Value& dict, std::string_view key, double fallback) {
    const Value* found = member(dict, key);
    return found && found->is_number() ? found->get<double>() : fallback;
}

// Unsigned values above the largest long long and decimals with a fraction or out of range give
// none, never a wrapped number.
std::optional<long long> wholeNumber(const Value& dict, std::string_view key) {
    const Value* found = member(dict, key);
    if (!found) return std::nullopt;
    if (found->is_number_unsigned()) {
        auto number = found->get<unsigned long long>();
        if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(number);
    }
    if (found->is_number_integer()) return found->get<long long>();
    if (found->is_number_float()) {
        double number = found->get<double>();
        // 2^63 is exactly representable; anything at or past it does not fit.
        constexpr double kLimit = 9223372036854775808.0;
        // -2^63 itself is accepted, since it fits exactly; the range check keeps the cast below
        // defined.
        if (!std::isfinite(number) || std::trunc(number) != number || number >= kLimit || number < -kLimit) {
            return std::nullopt;
        }
        return static_cast<long long>(number);
    }
    return std::nullopt;
}

Value dictOr(const Value& dict, std::string_view key, Value fallback) {
    const Value* found = member(dict, key);
    return found && found->is_object() ? *found : std::move(fallback);
}

Value listOr(const Value& dict, std::string_view key, Value fallback) {
    const Value* found = member(dict, key);
    return found && found->is_array() ? *found : std::move(fallback);
}

// A present key of another type also gives none, through asListOfTexts.
std::optional<std::vector<std::string>> listOfTexts(const Value& dict, std::string_view key) {
    const Value* found = member(dict, key);
    if (!found) return std::nullopt;
    return asListOfTexts(*found);
}

std::optional<std::string> asText(const Value& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

std::optional<std::vector<std::string>> asListOfTexts(const Value& value) {
    if (!value.is_array()) return std::nullopt;
    std::vector<std::string> texts;
    // An empty array gives an empty list, not none; the first non-text element discards the texts
    // gathered so far.
    texts.reserve(value.size());
    for (const auto& element : value) {
        if (!element.is_string()) return std::nullopt;
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::optional<Value> parseJSON(std::string_view bytes, Error* error) {
    // An empty view and whitespace alone both count as empty, before any scan.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        report(error, kEmptyBody, "The data is empty, so it is not JSON.");
        return std::nullopt;
    }
    // Screened before parsing, so no value deeper than the limit is ever built.
    if (nestsTooDeep(bytes)) {
        report(error, kTooDeep,
               "The data is not JSON this reader accepts: it nests deeper than " + std::to_string(kMaxJSONDepth) +
                   " levels.");
        return std::nullopt;
    }
    Value value;
    try {
        value = Value::parse(bytes);
    } catch (const Value::exception& failure) {
        // Syntax errors, invalid UTF-8 and numbers out of a double's range alike.
        report(error, kMalformed, std::string("The data is not valid JSON: ") + failure.what());
        return std::nullopt;
    }
    // The library accepts a lone scalar such as 3; it is refused only here, after parsing.
    if (!value.is_structured()) {
        report(error, kTopLevelScalar, "The JSON text is a single value, not an object or an array.");
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> writeJSON(const Value& value, bool pretty, Error* error) {
    // The dump below reports only text errors, so non-finite numbers are found by this walk first.
    if (hasNonFiniteNumber(value)) {
        report(error, kNonFiniteNumber, "JSON cannot hold a number that is not finite (NaN or infinity).");
        return std::nullopt;
    }
    try {
        // With the default strict handler, invalid UTF-8 throws type_error, caught below.
        return value.dump(pretty ? 2 : -1);
    } catch (const Value::type_error& failure) {
        report(error, kInvalidText, std::string("JSON cannot hold this text: ") + failure.what());
        return std::nullopt;
    }
}

std::string describeJSON(const Value& value) {
    // The writer's own pass is the fast one, but it recurses: a deeper value is walked here a level at a time.
    if (nestsWithin(value, kMaxJSONDepth)) return oneLine(value);
    // Each level holds its container and the next element to write; the value is const, so these
    // stay valid for the walk.
    struct Level {
        const Value* container;
        Value::const_iterator next;
    };
    std::string text;
    std::vector<Level> levels;
    const auto begin = [&](const Value& element) {
        // Scalars and empty containers are written whole, so only a container with elements gets a
        // level.
        if (!element.is_structured() || element.empty()) {
            text += oneLine(element);
            return;
        }
        text += element.is_object() ? '{' : '[';
        levels.push_back({&element, element.cbegin()});
    };
    begin(value);
    while (!levels.empty()) {
        Level& level = levels.back();
        // An exhausted level writes its closer and is popped; the parent then resumes at its own
        // next element.
        if (level.next == level.container->cend()) {
            text += level.container->is_object() ? '}' : ']';
            levels.pop_back();
            continue;
        }
        if (level.next != level.container->cbegin()) text += ',';
        // Keys go through oneLine so they are quoted and escaped like any text.
        if (level.container->is_object()) text += oneLine(level.next.key()) + ':';
        // The iterator advances before begin, which may push a level and leave `level` dangling.
        // For [[1],2] the text grows "[", "[[", "[[1", "[[1]", "[[1],2", "[[1],2]".
        const Value& element = *level.next++;
        begin(element);  // may add a level: `level` is not used after this
    }
    return text;
}

}  // namespace velk::base
