#include "agent/VelkAgentManager.hpp"

#include "agent/UserDefaultManager.hpp"

namespace velk {

void VelkAgentManager::setUserDetails(const base::Value& details) { UserDefaultManager::setUserDetails(details); }

void VelkAgentManager::removeUserDetails() { UserDefaultManager::removeUserDetails(); }

void VelkAgentManager::uploadMultipart(const std::string& uploadURL, const std::string& token, const std::string& path,
                                       const std::string& fileName, const std::string& mimeType,
                                       MultipartUpload::Continuation continuation) {
    MultipartUpload::upload(uploadURL, token, path, fileName, mimeType, {stringOrgId, stringProId, stringVersion},
                            std::move(continuation));
}

}  // namespace velk
