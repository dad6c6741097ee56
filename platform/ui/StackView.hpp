#pragma once
#include <memory>
#include <vector>

#include <velk/ui/View.hpp>

namespace velk::ui {

// Lays out its arranged subviews in a row or a column with constraints it manages itself. Hidden
// arranged views drop out of the arrangement together with their spacing.
class StackView : public View {
public:
    enum class Alignment { fill, leading, top = leading, center, trailing, bottom = trailing };
    enum class Distribution { fill, fillEqually };

    StackView();
    explicit StackView(const std::vector<std::shared_ptr<View>>& arrangedSubviews);

    std::string className() const override { return "StackView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<StackView>& c);

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    // Also makes it a subview (placed by constraints from now on).
    void addArrangedSubview(const std::shared_ptr<View>& view);
    void insertArrangedSubview(const std::shared_ptr<View>& view, std::size_t index);
    // Takes it out of the arrangement; it stays a subview.
    void removeArrangedSubview(const View* view);

    LayoutAxis axis() const { return axis_; }
    void setAxis(LayoutAxis axis);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);
    Distribution distribution() const { return distribution_; }
    void setDistribution(Distribution distribution);
    // Arranges within the layout margins instead of the bounds.
    bool isLayoutMarginsRelativeArrangement() const { return marginsRelative_; }
    void setLayoutMarginsRelativeArrangement(bool relative);

    // As small as its arranged views allow.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void prepareConstraintsForLayout() override;
    void willRemoveSubview(View& subview) override;

private:
    void invalidateArrangement();
    std::vector<bool> visibility() const;
    void rebuild();

    std::vector<std::shared_ptr<View>> arranged_;
    LayoutAxis axis_ = LayoutAxis::horizontal;
    double spacing_ = 0;
    Alignment alignment_ = Alignment::fill;
    Distribution distribution_ = Distribution::fill;
    bool marginsRelative_ = false;
    bool dirty_ = true;
    std::vector<bool> builtVisibility_;
    std::vector<std::shared_ptr<LayoutConstraint>> managed_;
};

}  // namespace velk::ui
