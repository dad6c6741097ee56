#pragma once
#include <cstdint>
#include <string>

namespace velk::devserver {

// One part of a multipart body as the server parsed it.
struct ReceivedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;      // empty when larger than the server's maxKeptBody
    std::uint64_t size = 0;
};

}  // namespace velk::devserver
