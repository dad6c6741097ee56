#pragma once
#include <string>

namespace velk::ui {

// The device the host runs on: its system version and model name. Both are read from the running system once
// and are never empty; a test replaces the current device with fixed values.
class Device {
public:
    // The running system: the kernel release, and the machine's product name (else its architecture).
    Device();
    // Given values; an empty one falls back to what the running system says.
    Device(std::string systemVersion, std::string model);

    static Device current();
    // What current() answers from now on.
    static void setCurrent(Device device);

    const std::string& systemVersion() const { return systemVersion_; }
    const std::string& model() const { return model_; }

    // The first non-blank line of a small text file (a product-name file), trimmed; empty when unreadable.
    static std::string firstLineOf(const std::string& path);

private:
    std::string systemVersion_;
    std::string model_;
};

}  // namespace velk::ui
