#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velk {

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text);
bool isValidUTF8(std::string_view text);
// Each byte that starts no well-formed sequence becomes U+FFFD, as the platform's lenient decoding does.
std::string repairedUTF8(std::string_view text);
// The text split into characters (code points); a stray byte counts as one.
std::vector<std::string_view> utf8Characters(std::string_view text);

}  // namespace velk
