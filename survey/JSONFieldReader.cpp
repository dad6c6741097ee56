/*
 * Implements the type checks behind the reader's templates. Each converter accepts one JSON kind
 * and otherwise throws DecodingError naming the value's dotted place, which is built from the
 * reader's path and the key.
 */
#include <velk/survey/JSONFieldReader.hpp>

#include <cmath>
#include <limits>

namespace velk {

JSONFieldReader::JSONFieldReader(const base::Value& object, std::string path)
    : object_(object), path_(std::move(path)) {
    if (!object_.is_object()) {
        // A top-level value that is not an object is called "the document" in the message.
        throw DecodingError("The value of \"" + (path_.empty() ? std::string("the document") : path_) +
                            "\" is not an object");
    }
}

const base::Value* JSONFieldReader::member(std::string_view key) const {
    const auto found = object_.find(key);
    // Returns null for a missing key; required() and optional() tell that apart from a key present
    // with null.
    return found == object_.end() ? nullptr : &*found;
}

std::string JSONFieldReader::place(std::string_view key) const {
    // Path "questionList[2]" and key "answer" give "questionList[2].answer"; an empty path gives
    // the key alone.
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

std::string JSONFieldReader::text(const base::Value& value, const std::string& path) {
    if (!value.is_string()) throw DecodingError("The value of \"" + path + "\" is not a text");
    return value.get<std::string>();
}

bool JSONFieldReader::flag(const base::Value& value, const std::string& path) {
    if (!value.is_boolean()) throw DecodingError("The value of \"" + path + "\" is not true or false");
    return value.get<bool>();
}

// A whole number within 64 signed bits; a decimal that holds one exactly (3.0) counts.
std::int64_t JSONFieldReader::integer(const base::Value& value, const std::string& path) {
    // Signed numbers are returned as they are. Unsigned ones are accepted up to 2^63−1, so
    // 9223372036854775808 fails.
    if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 itself is out of range; every double below it converts exactly.
        if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
            // 3.0 gives 3, while 3.5 and 1e19 fail.
            return static_cast<std::int64_t>(number);
        }
    }
    throw DecodingError("The value of \"" + path + "\" is not a whole number");
}

}  // namespace velk
