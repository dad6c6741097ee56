#include <velk/media/internal/Scaler.hpp>

#include <libyuv/convert_from_argb.h>

namespace velk::media::internal {

Scaler::~Scaler() {
    sws_freeContext(context_);
}

bool Scaler::convert(const Picture& source, std::uint8_t* const* planes, const int* strides, int width, int height,
                     AVPixelFormat format) {
    // Screen pixels to the encoder's format at the same size, every frame of a recording: libyuv's converter
    // does this several times faster than the general scaler.
    if (source.format == AV_PIX_FMT_BGRA && format == AV_PIX_FMT_YUV420P && source.width == width &&
        source.height == height) {
        return libyuv::ARGBToI420(source.planes[0], source.strides[0], planes[0], strides[0], planes[1], strides[1],
                                  planes[2], strides[2], width, height) == 0;
    }
    context_ = sws_getCachedContext(context_, source.width, source.height, source.format, width, height, format,
                                    SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!context_) return false;
    return sws_scale(context_, source.planes, source.strides, 0, source.height, planes, strides) > 0;
}

}  // namespace velk::media::internal
