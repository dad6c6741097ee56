#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <velk/base/Error.hpp>

namespace velk::base {

// A localized text table: `"key" = "value";` entries, with \" \\ \n \t and \uXXXX escapes inside the
// quotes and // or /* */ comments between entries. A later entry of the same key wins.
class StringsFile {
public:
    using Table = std::map<std::string, std::string, std::less<>>;

    // None, with the line and the reason, for text that does not follow the format.
    static std::optional<Table> parse(std::string_view text, Error* error = nullptr);
};

}  // namespace velk::base
