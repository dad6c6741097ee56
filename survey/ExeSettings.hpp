#pragma once
#include <cstdint>
#include <string>

#include <velk/base/Value.hpp>

namespace velk {

// The settings of one survey question. All three fields are required; nothing in the agent reads them.
struct ExeSettings {
    std::string type;
    std::int64_t maxRating = 0;
    std::int64_t characterLimit = 0;

    // Throws DecodingError; `path` places the object in its document.
    static ExeSettings decode(const base::Value& json, const std::string& path = {});
    base::Value encode() const;
};

}  // namespace velk
