#pragma once
#include <string>

#include "agent/MultipartUpload.hpp"
#include "base/Object.hpp"
#include "base/Value.hpp"

namespace velk {

// The agent's state object: the host's identifiers and the server's configuration.
class VelkAgentManager : public base::Object {
public:
    std::string className() const override { return "VelkAgentManager"; }

    // The host's values from the start-up call; read and written on the main queue.
    std::string stringEndPoint;
    std::string stringOrgId;
    std::string stringProId;
    std::string stringVersion;
    std::string stringApiKey;
    std::string stringUploadUrl;
    std::string email;
    base::Value detailDictionay = base::Value::object();
    base::Value localization = base::Value::object();

    // Stores the host's user details under "velk-user-info" in the standard user defaults, as given.
    static void setUserDetails(const base::Value& details);
    static void removeUserDetails();

    // Posts a captured file as a multipart form to the upload-token address; called on the main queue.
    void uploadMultipart(const std::string& uploadURL, const std::string& token, const std::string& path,
                         const std::string& fileName, const std::string& mimeType,
                         MultipartUpload::Continuation continuation);
};

}  // namespace velk
