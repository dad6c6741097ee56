/*
 * Forwards the screens' icon tinting to the image's own tinted operation.
 */
#include <velk/screens/ImageTint.hpp>

namespace velk {

gfx::Image tinted(const gfx::Image& image, const gfx::Color& with) { return image.tinted(with); }

}  // namespace velk
