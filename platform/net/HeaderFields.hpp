#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velk::net {

// Ordered header lists as requests and responses keep them; names compare without regard to case.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

bool headerNameEquals(std::string_view a, std::string_view b);
// The first header of that name, or the end of the list.
HeaderList::const_iterator findHeader(const HeaderList& headers, std::string_view field);
HeaderList::iterator findHeader(HeaderList& headers, std::string_view field);
std::optional<std::string> headerValue(const HeaderList& headers, std::string_view field);

}  // namespace velk::net
