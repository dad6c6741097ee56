#pragma once

namespace velk {

// Told when the navigation bar's close button is tapped.
class VLNavigationbarDelegate {
public:
    virtual ~VLNavigationbarDelegate() = default;
    virtual void dismiss() = 0;
};

}  // namespace velk
