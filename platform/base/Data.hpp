#pragma once
#include <string>

namespace velk::base {

// Raw bytes (file contents, HTTP bodies). A string keeps them cheap to move and easy to hand to C APIs.
using Data = std::string;

}  // namespace velk::base
