#pragma once
#include <optional>
#include <string>

#include <velk/base/Value.hpp>

namespace velk {

// The host's user details as the report form reads them back ("Email" with a capital E).
struct UserModel {
    std::optional<std::string> email;
    std::optional<std::string> name;
    std::optional<std::string> id;
    std::optional<std::string> guid;

    // A missing key leaves its field empty; a present key that is not text fails the whole decode.
    static std::optional<UserModel> decode(const base::Value& dict);

    bool operator==(const UserModel&) const = default;
};

}  // namespace velk
