#pragma once
#include <rlottie_capi.h>

#include <velk/base/Error.hpp>

namespace velk::ui::detail {

// The vector-animation player's entry points, from the system library opened the first time an animation document
// is read: a process that never shows the thank-you view never maps it.
struct RlottieLibrary {
    decltype(&lottie_animation_from_data) fromData = nullptr;
    decltype(&lottie_animation_destroy) destroy = nullptr;
    decltype(&lottie_animation_get_size) getSize = nullptr;
    decltype(&lottie_animation_get_totalframe) getTotalFrame = nullptr;
    decltype(&lottie_animation_get_framerate) getFrameRate = nullptr;
    decltype(&lottie_animation_render) render = nullptr;

    // None, with the reason, when the library cannot be loaded.
    static const RlottieLibrary* shared(base::Error* error = nullptr);
};

}  // namespace velk::ui::detail
