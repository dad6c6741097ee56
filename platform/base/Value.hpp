#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Error.hpp>

namespace velk::base {

// A loosely typed value: configuration, records and replies. Integers, decimals, booleans and null stay apart.
using Value = nlohmann::json;

// Readers of one key of a dictionary. A missing key, a non-dictionary or a value of another type gives the fallback.
std::string textOr(const Value& dict, std::string_view key, std::string fallback = {});
bool flagOr(const Value& dict, std::string_view key, bool fallback = false);            // JSON true/false only
double numberOr(const Value& dict, std::string_view key, double fallback = 0);           // integers and decimals
std::optional<long long> wholeNumber(const Value& dict, std::string_view key);           // an integer, or a decimal with no fraction
Value dictOr(const Value& dict, std::string_view key, Value fallback = Value::object());
Value listOr(const Value& dict, std::string_view key, Value fallback = Value::array());
// None when the key is missing, not a list, or any element is not a text.
std::optional<std::vector<std::string>> listOfTexts(const Value& dict, std::string_view key);

// The same tests on a value itself.
std::optional<std::string> asText(const Value& value);
std::optional<std::vector<std::string>> asListOfTexts(const Value& value);

// Arrays and objects nested deeper than this are not read: copying and writing a value recurse.
inline constexpr std::size_t kMaxJSONDepth = 512;

// JSON reading as the platform reader does it: the top level must be an object or an array. Malformed text,
// invalid UTF-8, a number beyond a double's range and nesting deeper than kMaxJSONDepth are all "not JSON".
std::optional<Value> parseJSON(std::string_view bytes, Error* error = nullptr);

// JSON writing never aborts: invalid UTF-8 or a non-finite number reports failure.
std::optional<std::string> writeJSON(const Value& value, bool pretty = false, Error* error = nullptr);

// One line of JSON for the console: never fails, at any depth (it does not recurse); invalid UTF-8 shows as U+FFFD.
std::string describeJSON(const Value& value);

}  // namespace velk::base
