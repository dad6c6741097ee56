#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>
#include <velk/ui/layout/LayoutGuide.hpp>
#include <velk/ui/layout/LayoutItem.hpp>

namespace velk::ui {

// What a view brings to constraint layout: its anchors, the constraints it holds, how strongly it keeps
// its content size, and its safe-area and layout-margins guides.
class VELK_EXPORT ViewLayout : public LayoutItem {
public:
    ViewLayout();
    ~ViewLayout() override;

    // The active constraints this view holds (it is the nearest common ancestor of their views).
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    // Holds the constraint here and makes it active; its views must be this view or under it.
    void addConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    void removeConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // How strongly the view refuses to grow beyond (hugging) or shrink below (compression) its intrinsic size.
    double contentHuggingPriority(LayoutAxis axis) const { return hugging_[index(axis)]; }
    void setContentHuggingPriority(double priority, LayoutAxis axis);
    double contentCompressionResistancePriority(LayoutAxis axis) const { return compression_[index(axis)]; }
    void setContentCompressionResistancePriority(double priority, LayoutAxis axis);

    LayoutGuide& safeAreaLayoutGuide() const;
    LayoutGuide& layoutMarginsGuide() const;
    // When set (the default), margins that would reach into the unsafe area are pushed out of it.
    bool insetsLayoutMarginsFromSafeArea() const { return insetsLayoutMarginsFromSafeArea_; }
    void setInsetsLayoutMarginsFromSafeArea(bool insets);
    gfx::EdgeInsets effectiveLayoutMargins() const;

    // The size the view's constraints give it when its width and height are pulled towards `target`
    // at the given priorities (the fitting level: as small as the content allows).
    gfx::Size systemLayoutSizeFitting(gfx::Size target, double horizontalPriority = kLayoutPriorityFittingSizeLevel,
                                      double verticalPriority = kLayoutPriorityFittingSizeLevel);

    // Called on every view of a tree before each constraint pass: containers bring the constraints
    // they manage up to date here.
    virtual void prepareConstraintsForLayout() {}

    View* layoutOwnerView() const override;
    std::string layoutDescription() const override;

private:
    friend class LayoutConstraint;
    static int index(LayoutAxis axis) { return axis == LayoutAxis::horizontal ? 0 : 1; }
    View& view() const;
    void hold(const std::shared_ptr<LayoutConstraint>& constraint);
    void release(const LayoutConstraint& constraint);

    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    double hugging_[2] = {kLayoutPriorityDefaultLow, kLayoutPriorityDefaultLow};
    double compression_[2] = {kLayoutPriorityDefaultHigh, kLayoutPriorityDefaultHigh};
    mutable std::unique_ptr<LayoutGuide> safeAreaGuide_;
    mutable std::unique_ptr<LayoutGuide> marginsGuide_;
    bool insetsLayoutMarginsFromSafeArea_ = true;
};

}  // namespace velk::ui
