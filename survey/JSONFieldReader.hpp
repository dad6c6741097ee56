#pragma once
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Value.hpp>
#include <velk/survey/DecodingError.hpp>

namespace velk {

// Reads the fields of one JSON object strictly, as the survey's records are read: a required field fails
// when its key is missing, its value is null or of another type; an optional one is absent for a missing key
// or a null and still fails for another type. Keys the record does not name are ignored. Failures throw
// DecodingError naming the place of the value.
class JSONFieldReader {
public:
    // Fails unless `object` is a JSON object; `path` is its place, for messages ("" for the document).
    JSONFieldReader(const base::Value& object, std::string path);

    template <class T>
    T required(std::string_view key) const {
        const base::Value* value = member(key);
        if (!value) throw DecodingError("No value for the key \"" + place(key) + "\"");
        if (value->is_null()) throw DecodingError("The value of \"" + place(key) + "\" is null");
        return as<T>(*value, place(key));
    }

    template <class T>
    std::optional<T> optional(std::string_view key) const {
        const base::Value* value = member(key);
        if (!value || value->is_null()) return std::nullopt;
        return as<T>(*value, place(key));
    }

private:
    template <class T>
    static T as(const base::Value& value, const std::string& path) {
        if constexpr (std::same_as<T, std::string>) {
            return text(value, path);
        } else if constexpr (std::same_as<T, bool>) {
            return flag(value, path);
        } else if constexpr (std::same_as<T, std::int64_t>) {
            return integer(value, path);
        } else if constexpr (requires { typename T::value_type; }) {
            if (!value.is_array()) throw DecodingError("The value of \"" + path + "\" is not a list");
            T list;
            list.reserve(value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                list.push_back(T::value_type::decode(value[i], path + "[" + std::to_string(i) + "]"));
            }
            return list;
        } else {
            return T::decode(value, path);
        }
    }

    static std::string text(const base::Value& value, const std::string& path);
    static bool flag(const base::Value& value, const std::string& path);
    static std::int64_t integer(const base::Value& value, const std::string& path);

    const base::Value* member(std::string_view key) const;
    std::string place(std::string_view key) const;

    const base::Value& object_;
    std::string path_;
};

}  // namespace velk
