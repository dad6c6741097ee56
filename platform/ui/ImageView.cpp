/*
 * Shows an optional image, or the highlighted one while highlighted. Template images are drawn
 * from a cached tinted copy, remade only when the source pixels or the tint change.
 */
#include <velk/ui/ImageView.hpp>

#include <velk/gfx/Canvas.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }

ImageView::ImageView(std::optional<gfx::Image> image) : ImageView() {
    setImage(std::move(image));
    // The frame follows the image's size only when an image was given; otherwise the default frame
    // stays.
    if (image_) setFrame({{0, 0}, image_->size()});
}

void ImageView::setImage(std::optional<gfx::Image> image) {
    image_ = std::move(image);
    invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(std::optional<gfx::Image> image) { highlightedImage_ = std::move(image); }

const std::optional<gfx::Image>& ImageView::displayedImage() const {
    // While highlighted with no highlighted image set, the plain image is shown.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

gfx::Size ImageView::intrinsicContentSize() const {
    if (!image_) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return image_->size();
}

gfx::Size ImageView::sizeThatFits(gfx::Size size) const { return image_ ? image_->size() : View::sizeThatFits(size); }

void ImageView::draw(gfx::Canvas& canvas, const gfx::Rect& rect) const {
    const auto& image = displayedImage();
    if (!image || image->isEmpty()) return;
    if (renderingMode_ == RenderingMode::original) return canvas.drawImage(*image, rect, contentMode());
    gfx::Color tint = tintColor();
    // The cache is keyed on the pixel buffer's address and the tint. A new image or tint colour
    // remakes the copy, while an image sharing the last one's pixels reuses it.
    if (!tinted_ || tintedSource_ != image->bytes() || !(tintedColor_ == tint)) {
        tinted_ = image->tinted(tint);
        tintedSource_ = image->bytes();
        tintedColor_ = tint;
    }
    canvas.drawImage(*tinted_, rect, contentMode());
}

void ImageView::describe(InterfaceClass<ImageView>& c) {
    c.property("image", &ImageView::setImage);
    c.property("highlightedImage", &ImageView::setHighlightedImage);
    c.property("renderingMode", &ImageView::setRenderingMode,
               {{"template", RenderingMode::alwaysTemplate}, {"original", RenderingMode::original}});
}

}  // namespace velk::ui
