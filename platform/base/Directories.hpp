#pragma once
#include <string>
#include <string_view>

namespace velk::base {

// The user's home folder: $HOME, else the password database.
std::string homeDirectory();
// The application's folder under an XDG base folder: ${variable:-~/fallbackUnderHome}/<application id>, absolute
// and normal as absolutePath() makes it.
std::string applicationDirectory(const char* variable, const char* fallbackUnderHome);
// `path` against the working folder of this moment, lexically normal: no ".", "..", repeated or trailing "/"
// (links are not followed). A path kept in this form names the same file after the process changes its folder,
// and two paths made from it compare equal as text. An empty path, which names no file, stays empty.
std::string absolutePath(std::string_view path);

}  // namespace velk::base
