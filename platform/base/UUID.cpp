/*
 * Fills 16 bytes from the kernel's getrandom, or from std::random_device when those bytes cannot
 * be filled. It then stamps the version and variant bits. uuidString writes the bytes as
 * upper-case hex.
 */
#include <velk/base/UUID.hpp>

#include <sys/random.h>

#include <random>

namespace velk::base {

UUID::UUID() {
    std::size_t filled = 0;
    while (filled < bytes_.size()) {
        ssize_t got = getrandom(bytes_.data() + filled, bytes_.size() - filled, 0);
        // An error or a zero return stops the loop. The fallback below then overwrites all 16
        // bytes.
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled < bytes_.size()) {
        // getrandom is missing only on very old kernels; fall back to the library's source.
        std::random_device device;
        for (auto& byte : bytes_) byte = static_cast<std::uint8_t>(device());
    }
    bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
    bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

std::string UUID::uuidString() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 characters, 36 in total.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes_[i] >> 4];
        text += kDigits[bytes_[i] & 0x0F];
    }
    return text;
}

}  // namespace velk::base
