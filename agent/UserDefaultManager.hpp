#pragma once
#include <string>
#include <string_view>

#include <velk/base/Value.hpp>

namespace velk {

// Reads and writes the host's user details in the standard user defaults.
class UserDefaultManager {
public:
    static constexpr std::string_view kUserInfoKey = "velk-user-info";

    // The value under the key when it is a dictionary, else an empty one.
    static base::Value dictionary(const std::string& key);
    // Stores the dictionary as given, replacing an earlier one; false when the defaults refuse it.
    static bool setUserDetails(const base::Value& details);
    static void removeUserDetails();
};

}  // namespace velk
