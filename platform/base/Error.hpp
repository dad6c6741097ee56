#pragma once
#include <string>

namespace velk::base {

// A failure as the platform reports it: where it came from, a code and a readable text.
struct Error {
    std::string domain;
    int code = 0;
    std::string description;
};

}  // namespace velk::base
