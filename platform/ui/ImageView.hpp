#pragma once
#include <optional>

#include <velk/gfx/Image.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

// Shows an image placed by the view's content mode; a template image is drawn in the tint colour.
class ImageView : public View {
public:
    enum class RenderingMode { original, alwaysTemplate };

    ImageView();
    explicit ImageView(std::optional<gfx::Image> image);
    std::string className() const override { return "ImageView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<ImageView>& c);

    const std::optional<gfx::Image>& image() const { return image_; }
    void setImage(std::optional<gfx::Image> image);
    const std::optional<gfx::Image>& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(std::optional<gfx::Image> image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    RenderingMode renderingMode() const { return renderingMode_; }
    void setRenderingMode(RenderingMode mode) { renderingMode_ = mode; }

    // The image on screen now (the highlighted one while highlighted, when there is one).
    const std::optional<gfx::Image>& displayedImage() const;

    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    std::optional<gfx::Image> image_;
    std::optional<gfx::Image> highlightedImage_;
    bool highlighted_ = false;
    RenderingMode renderingMode_ = RenderingMode::original;
    // Tinting per draw would dominate rendering; keep the last tinted copy.
    mutable std::optional<gfx::Image> tinted_;
    mutable const std::uint8_t* tintedSource_ = nullptr;
    mutable gfx::Color tintedColor_;
};

}  // namespace velk::ui
