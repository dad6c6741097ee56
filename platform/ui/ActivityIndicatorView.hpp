#pragma once
#include <velk/ui/View.hpp>

namespace velk::ui {

// The spinning wheel shown while something is under way. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
    enum class Style { medium, large };

    explicit ActivityIndicatorView(Style style = Style::medium);
    std::string className() const override { return "ActivityIndicatorView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<ActivityIndicatorView>& c);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool isAnimatingContent() const override { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    Style style() const { return style_; }
    void setStyle(Style style);
    const gfx::Color& color() const { return color_; }
    void setColor(const gfx::Color& color) { color_ = color; }

    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size size) const override { return (void)size, intrinsicContentSize(); }
    // Spokes fading round the circle; the brightest one turns with the clock while animating.
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    Style style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    gfx::Color color_ = gfx::Color::gray();
};

}  // namespace velk::ui
