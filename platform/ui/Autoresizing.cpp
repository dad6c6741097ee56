/*
 * Computes a subview's new frame when its superview resizes, splitting each axis's size change
 * among the margins and the size that the mask marks flexible.
 */
#include <velk/ui/Autoresizing.hpp>

#include <array>

#include <velk/ui/View.hpp>

namespace velk::ui {

gfx::Rect autoresizedFrame(const gfx::Rect& f, unsigned m, gfx::Size from, gfx::Size to) {
    auto share = [](double delta, double size, bool flexA, bool flexSize, bool flexB, double a, double b) {
        // The change spreads over the flexible parts in proportion to their sizes (equally when all are 0).
        double parts[3] = {flexA ? a : 0, flexSize ? size : 0, flexB ? b : 0};
        int flexible = flexA + flexSize + flexB;
        double total = parts[0] + parts[1] + parts[2];
        std::array<double, 3> out{};
        for (int i = 0; i < 3; ++i) {
            bool flex = i == 0 ? flexA : i == 1 ? flexSize : flexB;
            if (!flex) continue;
            // Example: delta 30 with a flexible left margin of 10 and a flexible width of 20 gives
            // the margin 10 and the width 20. If nothing is flexible, out stays all zero and the
            // frame keeps its place and size.
            out[i] = total > 0 ? delta * parts[i] / total : delta / flexible;
        }
        return out;
    };
    auto h = share(to.width - from.width, f.width(), m & kFlexibleLeftMargin, m & kFlexibleWidth,
                   m & kFlexibleRightMargin, f.minX(), from.width - f.maxX());
    auto v = share(to.height - from.height, f.height(), m & kFlexibleTopMargin, m & kFlexibleHeight,
                   m & kFlexibleBottomMargin, f.minY(), from.height - f.maxY());
    // Only the leading margin's share moves the origin and only the size's share grows it; the
    // trailing margin's share is what is left over.
    return {f.x() + h[0], f.y() + v[0], f.width() + h[1], f.height() + v[1]};
}

}  // namespace velk::ui
