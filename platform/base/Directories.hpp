#pragma once
#include <string>

namespace velk::base {

// The user's home folder: $HOME, else the password database.
std::string homeDirectory();
// The application's folder under an XDG base folder: ${variable:-~/fallbackUnderHome}/<application id>.
std::string applicationDirectory(const char* variable, const char* fallbackUnderHome);

}  // namespace velk::base
