/*
 * Decodes the multipart upload's JSON reply into the stored file's address. Anything but an object
 * whose "s3Url" is text gives no model.
 */
#include <velk/agent/AssetUploadResponseModel.hpp>

#include <velk/base/Value.hpp>

namespace velk {

std::optional<AssetUploadResponseModel> AssetUploadResponseModel::decode(std::string_view body) {
    const std::optional<base::Value> reply = base::parseJSON(body);
    if (!reply || !reply->is_object()) {
        return std::nullopt;
    }
    // A missing key is looked up with a null default, and asText decides whether the value counts
    // as text; other members are never read.
    std::optional<std::string> s3Url = base::asText(reply->value("s3Url", base::Value()));
    if (!s3Url) {
        return std::nullopt;
    }
    return AssetUploadResponseModel{std::move(*s3Url)};
}

}  // namespace velk
