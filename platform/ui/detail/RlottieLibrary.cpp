/*
 * Opens the vector-animation library and binds its six entry points, once per process.
 */
#include <velk/ui/detail/RlottieLibrary.hpp>

#include <velk/base/LibraryTable.hpp>

namespace velk::ui::detail {

const RlottieLibrary* RlottieLibrary::shared(base::Error* error) {
    // The static table is built on the first call only.
    static const base::LibraryTable<RlottieLibrary> table(
        VELK_RLOTTIE_SONAME, "Playing vector animations",
        [](const base::SharedLibrary& library, RlottieLibrary& rlottie, base::Error* e) {
            // The && chain stops at the first symbol that fails to bind, and that failure is what
            // e reports.
            return library.bind(rlottie.fromData, "lottie_animation_from_data", e) &&
                   library.bind(rlottie.destroy, "lottie_animation_destroy", e) &&
                   library.bind(rlottie.getSize, "lottie_animation_get_size", e) &&
                   library.bind(rlottie.getTotalFrame, "lottie_animation_get_totalframe", e) &&
                   library.bind(rlottie.getFrameRate, "lottie_animation_get_framerate", e) &&
                   library.bind(rlottie.render, "lottie_animation_render", e);
        });
    return table.get(error);
}

}  // namespace velk::ui::detail
