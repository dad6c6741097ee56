#pragma once
#include <string>
#include <string_view>

namespace velk {

// The text for the key in the agent's language (AppManager's languageCode; "en" when empty): from the
// framework's "<lang>.lproj" strings, else from the host's main bundle; the key itself when neither has it.
std::string localized(std::string_view key);

}  // namespace velk
