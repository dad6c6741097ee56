#pragma once
#include <cstdint>

#include <velk/gfx/Color.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::testing {

// A host's own screen as it hands it to a window: four quadrants of colours no agent view uses, so a picture
// shows at once whether the host's content is there, the right way up and scaled to the window.
struct HostPattern {
    static constexpr std::uint32_t kTopLeft = 0xff0000ffu;      // blue
    static constexpr std::uint32_t kTopRight = 0xffffff00u;     // yellow
    static constexpr std::uint32_t kBottomLeft = 0xffff00ffu;   // magenta
    static constexpr std::uint32_t kBottomRight = 0xff00ffffu;  // cyan

    static gfx::Image image(int pixelWidth, int pixelHeight, double scale) {
        gfx::Image image(pixelWidth, pixelHeight, scale);
        std::uint8_t* bytes = image.mutableBytes();
        for (int y = 0; y < pixelHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(y) * image.stride());
            for (int x = 0; x < pixelWidth; ++x) row[x] = at(double(x) / pixelWidth, double(y) / pixelHeight);
        }
        return image;
    }

    // The word at a place given as fractions of the width and height.
    static std::uint32_t at(double fx, double fy) {
        if (fy < 0.5) return fx < 0.5 ? kTopLeft : kTopRight;
        return fx < 0.5 ? kBottomLeft : kBottomRight;
    }

    static gfx::Color color(std::uint32_t word) {
        return gfx::Color::rgba(((word >> 16) & 0xff) / 255.0, ((word >> 8) & 0xff) / 255.0, (word & 0xff) / 255.0);
    }

    // Whether two colours agree within what lossy encoding (JPEG, H.264) changes.
    static bool near(const gfx::Color& a, const gfx::Color& b, double tolerance = 0.16) {
        const auto close = [tolerance](double x, double y) { return x - y < tolerance && y - x < tolerance; };
        return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue);
    }
};

}  // namespace velk::testing
