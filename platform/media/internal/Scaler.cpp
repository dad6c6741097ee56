#include <velk/media/internal/Scaler.hpp>

namespace velk::media::internal {

Scaler::~Scaler() {
    sws_freeContext(context_);
}

bool Scaler::convert(const Picture& source, std::uint8_t* const* planes, const int* strides, int width, int height,
                     AVPixelFormat format) {
    context_ = sws_getCachedContext(context_, source.width, source.height, source.format, width, height, format,
                                    SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!context_) return false;
    return sws_scale(context_, source.planes, source.strides, 0, source.height, planes, strides) > 0;
}

}  // namespace velk::media::internal
