#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velk {

// The multipart upload's reply: the address of the stored file.
struct AssetUploadResponseModel {
    std::string s3Url;

    // "s3Url" required as text; other members ignored. None for a body that is not such an object.
    static std::optional<AssetUploadResponseModel> decode(std::string_view body);

    bool operator==(const AssetUploadResponseModel&) const = default;
};

}  // namespace velk
