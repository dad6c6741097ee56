/*
 * Computes where content of a given size lands inside bounds. The stretching modes return the
 * bounds, the aspect modes scale uniformly and centre, and the rest keep the content's size and
 * pin it to an edge, a corner or the centre.
 */
#include <velk/gfx/ContentMode.hpp>

#include <algorithm>

namespace velk::gfx {

Rect placeContent(ContentMode mode, Size content, const Rect& bounds) {
    Rect b = bounds.standardized();
    // Content with a zero or negative side has no aspect ratio to keep, so every mode returns the
    // whole standardized bounds.
    if (content.width <= 0 || content.height <= 0) return b;
    switch (mode) {
        case ContentMode::scaleToFill:
        case ContentMode::redraw:
            return b;
        case ContentMode::scaleAspectFit:
        case ContentMode::scaleAspectFill: {
            double sx = b.width() / content.width, sy = b.height() / content.height;
            // Example: content 100x50 in bounds 0,0,200,200 gives sx=2 and sy=4. Fit takes 2 and
            // gives 0,50,200,100. Fill takes 4 and gives -100,0,400,200, which overflows at the
            // sides.
            double s = mode == ContentMode::scaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = content.width * s, h = content.height * s;
            return {b.midX() - w / 2, b.midY() - h / 2, w, h};
        }
        default:
            break;
    }
    // The rest keep the content's size and pin it to an edge, a corner or the centre.
    double left = b.minX(), right = b.maxX() - content.width, midX = b.midX() - content.width / 2;
    double top = b.minY(), bottom = b.maxY() - content.height, midY = b.midY() - content.height / 2;
    Point origin;
    switch (mode) {
        case ContentMode::top: origin = {midX, top}; break;
        case ContentMode::bottom: origin = {midX, bottom}; break;
        case ContentMode::left: origin = {left, midY}; break;
        case ContentMode::right: origin = {right, midY}; break;
        case ContentMode::topLeft: origin = {left, top}; break;
        case ContentMode::topRight: origin = {right, top}; break;
        case ContentMode::bottomLeft: origin = {left, bottom}; break;
        case ContentMode::bottomRight: origin = {right, bottom}; break;
        default: origin = {midX, midY}; break;
    }
    return {origin, content};
}

}  // namespace velk::gfx
