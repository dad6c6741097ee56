#pragma once
#include <string>

namespace velk::base {

// The host application's identity, which names its documents and settings folders.
class ProcessInfo {
public:
    static ProcessInfo& shared();
    const std::string& applicationId() const { return applicationId_; }
    void setApplicationId(std::string id) { applicationId_ = std::move(id); }

private:
    std::string applicationId_ = "velk-host";
};

}  // namespace velk::base
