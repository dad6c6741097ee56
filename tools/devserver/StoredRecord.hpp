#pragma once
#include <string>
#include <vector>

#include <velk/base/Value.hpp>

namespace velk::devserver {

// A report record the server stored: its folder, the parsed record.json and the media copied beside it.
struct StoredRecord {
    std::string folder;
    base::Value record;
    std::vector<std::string> mediaFiles;  // full paths inside the folder
};

}  // namespace velk::devserver
