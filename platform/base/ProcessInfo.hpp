#pragma once
#include <string>

#include <velk/base/Export.hpp>

namespace velk::base {

// The host application's identity, which names its documents and settings folders
// (~/.local/share/<id>/Documents, ~/.config/<id>/defaults.json).
class VELK_EXPORT ProcessInfo {
public:
    static ProcessInfo& shared();
    // The running program's file name unless the host sets one; set it before the agent starts.
    const std::string& applicationId() const { return applicationId_; }
    void setApplicationId(std::string id) { applicationId_ = std::move(id); }

    // The id a process has by default: its program's file name, "velk-host" when that cannot be a folder name.
    static std::string defaultApplicationId();

private:
    std::string applicationId_ = defaultApplicationId();
};

}  // namespace velk::base
