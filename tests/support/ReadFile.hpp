#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace velk::testing {

// A file's whole bytes; empty when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace velk::testing
