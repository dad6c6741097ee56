#pragma once
#include <velk/media/internal/Libav.hpp>

namespace velk::media::internal {

// Converts pictures between pixel formats, scaling when the sizes differ; keeps its context across
// calls with the same shapes.
class Scaler {
public:
    struct Picture {
        const std::uint8_t* const* planes;
        const int* strides;
        int width;
        int height;
        AVPixelFormat format;
    };

    Scaler() = default;
    ~Scaler();
    Scaler(const Scaler&) = delete;
    Scaler& operator=(const Scaler&) = delete;

    bool convert(const Picture& source, std::uint8_t* const* planes, const int* strides, int width, int height,
                 AVPixelFormat format);

private:
    SwsContext* context_ = nullptr;
};

}  // namespace velk::media::internal
