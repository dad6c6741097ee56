/*
 * Parses the upload-token reply body as JSON into a TempTokenResponseModel.
 */
#include <velk/agent/TempTokenResponseModel.hpp>

#include <velk/base/Value.hpp>

namespace velk {

std::optional<TempTokenResponseModel> TempTokenResponseModel::decode(std::string_view body) {
    const std::optional<base::Value> reply = base::parseJSON(body);
    if (!reply || !reply->is_object()) {
        return std::nullopt;
    }
    // A missing key is looked up as a null value, and any value that asText cannot read as text
    // fails the decode.
    std::optional<std::string> token = base::asText(reply->value("token", base::Value()));
    std::optional<std::string> url = base::asText(reply->value("url", base::Value()));
    if (!token || !url) {
        return std::nullopt;
    }
    return TempTokenResponseModel{std::move(*token), std::move(*url)};
}

}  // namespace velk
