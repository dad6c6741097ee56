/*
 * Builds the device description from the running Linux system: the kernel release from uname, and
 * a model name from the first usable product-name file, else the uname machine field, else a fixed
 * name. One shared device is created on first use and is read or replaced only under a mutex, so
 * current() and setCurrent() on different threads never meet a half-assigned value.
 */
#include <velk/ui/Device.hpp>

#include <sys/utsname.h>

#include <fstream>
#include <mutex>

#include <velk/base/Text.hpp>

namespace velk::ui {
namespace {

// Read in order; the first file whose first non-blank line is non-empty gives the model.
constexpr const char* kProductNameFiles[] = {"/sys/class/dmi/id/product_name", "/proc/device-tree/model"};

std::string systemRelease() {
    utsname names{};
    // An empty release counts as unreadable, so the version is never empty.
    if (uname(&names) == 0 && names.release[0] != '\0') {
        return names.release;
    }
    return "unknown";
}

std::string machineModel() {
    for (const char* path : kProductNameFiles) {
        if (std::string name = Device::firstLineOf(path); !name.empty()) {
            return name;
        }
    }
    utsname names{};
    if (uname(&names) == 0 && names.machine[0] != '\0') {
        return names.machine;
    }
    return "Linux";
}

std::mutex& currentMutex() {
    static std::mutex mutex;
    return mutex;
}

Device& currentDevice() {
    static Device device;
    return device;
}

}  // namespace

Device::Device() : systemVersion_(systemRelease()), model_(machineModel()) {}

Device::Device(std::string systemVersion, std::string model)
    : systemVersion_(systemVersion.empty() ? systemRelease() : std::move(systemVersion)),
      model_(model.empty() ? machineModel() : std::move(model)) {}

// Returns a copy, so a caller keeps its values even after setCurrent() replaces the shared device.
Device Device::current() {
    std::lock_guard lock(currentMutex());
    return currentDevice();
}

void Device::setCurrent(Device device) {
    std::lock_guard lock(currentMutex());
    currentDevice() = std::move(device);
}

std::string Device::firstLineOf(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        // Device-tree strings end in a NUL.
        line = base::trim(line.substr(0, line.find('\0')));
        if (!line.empty()) {
            return line;
        }
    }
    return {};
}

}  // namespace velk::ui
