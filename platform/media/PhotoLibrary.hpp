#pragma once
#include <functional>

#include <velk/media/Permission.hpp>

namespace velk::media {

// The photo library's access question: undetermined until asked, then granted or denied. The answer comes from an
// injectable prompt (the host's dialog, or a test); responses run on the main queue.
class PhotoLibrary {
public:
    static PhotoLibrary& shared();

    PermissionState authorizationStatus() const { return permission_.state(); }
    void requestAuthorization(std::function<void(bool granted)> response) { permission_.request(std::move(response)); }
    void setAuthorizationPrompt(Permission::Prompt prompt) { permission_.setPrompt(std::move(prompt)); }
    void setAuthorizationStatus(PermissionState state) { permission_.setState(state); }

private:
    PhotoLibrary() = default;

    Permission permission_;
};

}  // namespace velk::media
