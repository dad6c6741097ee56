#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>
#include <velk/ui/layout/LayoutAnchor.hpp>

namespace velk::ui {

class View;

// first (relation) multiplier * second + constant, or first (relation) constant for a dimension alone.
// Active constraints live in the nearest common ancestor of their views, which holds them.
class VELK_EXPORT LayoutConstraint : public base::Object {
public:
    LayoutConstraint(LayoutAnchor first, LayoutRelation relation, std::optional<LayoutAnchor> second, double multiplier,
                     double constant);

    std::string className() const override { return "LayoutConstraint"; }

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    const LayoutAnchor& firstAnchor() const { return first_; }
    const std::optional<LayoutAnchor>& secondAnchor() const { return second_; }
    LayoutItem* firstItem() const { return first_.item(); }
    LayoutItem* secondItem() const { return second_ ? second_->item() : nullptr; }
    LayoutAttribute firstAttribute() const { return first_.attribute(); }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    void setConstant(double constant);
    double priority() const { return priority_; }
    // 1...1000, 1000 meaning required.
    void setPriority(double priority);

    bool isActive() const { return owner_ && owner_->item; }
    // Activating needs the views in one tree; otherwise it is reported and the constraint stays inactive.
    void setActive(bool active);
    // The view that holds the constraint while it is active.
    View* ownerView() const;

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    std::string description() const;

private:
    friend class ViewLayout;
    void setOwner(std::shared_ptr<LayoutItemReference> owner) { owner_ = std::move(owner); }
    void ownerNeedsLayout() const;

    LayoutAnchor first_;
    LayoutRelation relation_;
    std::optional<LayoutAnchor> second_;
    double multiplier_;
    double constant_;
    double priority_ = kLayoutPriorityRequired;
    std::string identifier_;
    std::shared_ptr<LayoutItemReference> owner_;
};

}  // namespace velk::ui
