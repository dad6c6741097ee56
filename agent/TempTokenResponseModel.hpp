#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velk {

// The upload-token reply: where to post the file and the one-time token that goes with it.
struct TempTokenResponseModel {
    std::string token;
    std::string url;

    // Both keys required as texts; other members ignored. None for a body that is not such an object.
    static std::optional<TempTokenResponseModel> decode(std::string_view body);

    bool operator==(const TempTokenResponseModel&) const = default;
};

}  // namespace velk
