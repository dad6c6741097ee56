#pragma once
#include <memory>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::gfx {
class Canvas;
}

namespace velk::ui {

// Which corners a corner radius rounds.
enum CornerMask : unsigned {
    kMinXMinYCorner = 1 << 0,  // top left
    kMaxXMinYCorner = 1 << 1,  // top right
    kMinXMaxYCorner = 1 << 2,  // bottom left
    kMaxXMaxYCorner = 1 << 3,  // bottom right
    kAllCorners = 0xF,
};

// The drawn side of a view: rounded corners, border, shadow, a mask and extra sublayers.
// A view's own layer takes its geometry from the view; `frame` places sublayers and masks.
class VELK_EXPORT Layer {
public:
    Layer() = default;
    virtual ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    double cornerRadius = 0;
    unsigned maskedCorners = kAllCorners;
    double borderWidth = 0;
    gfx::Color borderColor = gfx::Color::black();
    bool masksToBounds = false;
    double opacity = 1;
    bool isHidden = false;
    gfx::Color backgroundColor = gfx::Color::clear();

    gfx::Color shadowColor = gfx::Color::black();
    double shadowOpacity = 0;
    gfx::Size shadowOffset{0, -3};
    double shadowRadius = 3;

    // In the coordinates of the layer that holds it (the view's bounds for a view's layer).
    gfx::Rect frame;

    // Only the opaque parts of the mask's drawing show (a shape layer clips to its path).
    std::shared_ptr<Layer> mask;

    void addSublayer(std::shared_ptr<Layer> layer);
    // Places the layer at `index` among the sublayers (back to front; past the end means in front),
    // taking it out of where it was first.
    void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    Layer* superlayer() const { return superlayer_; }

    // The corner radius on the masked corners, zero on the others.
    gfx::CornerRadii cornerRadii() const;

    // True while this layer, its mask or a sublayer changes with the clock.
    virtual bool isAnimating() const;

    // A sublayer's own content (a video frame...), drawn over its background in (0, 0, frame size).
    virtual void draw(gfx::Canvas& canvas, const gfx::Rect& bounds) const;

private:
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;
};

}  // namespace velk::ui
