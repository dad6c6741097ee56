#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace velk::base {

// A random (version 4) UUID; its text is upper-case, as on the phone.
class UUID {
public:
    UUID();
    std::string uuidString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

private:
    std::array<std::uint8_t, 16> bytes_{};
};

}  // namespace velk::base
