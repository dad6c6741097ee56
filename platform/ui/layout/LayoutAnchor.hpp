#pragma once
#include <memory>

#include <velk/base/Export.hpp>
#include <velk/ui/layout/LayoutItemReference.hpp>
#include <velk/ui/layout/LayoutTypes.hpp>

namespace velk::ui {

class LayoutConstraint;
class LayoutItem;

// One attribute (an edge, a centre or a dimension) of a view or layout guide.
class VELK_EXPORT LayoutAnchor {
public:
    LayoutAnchor(std::shared_ptr<LayoutItemReference> reference, LayoutAttribute attribute)
        : reference_(std::move(reference)), attribute_(attribute) {}

    // None once the item is gone.
    LayoutItem* item() const { return reference_->item; }
    const std::shared_ptr<LayoutItemReference>& reference() const { return reference_; }
    LayoutAttribute attribute() const { return attribute_; }

protected:
    // A new inactive constraint: this (relation) multiplier * other + constant, or (relation) constant without other.
    std::shared_ptr<LayoutConstraint> makeConstraint(LayoutRelation relation, const LayoutAnchor* other, double multiplier,
                                                     double constant) const;

private:
    std::shared_ptr<LayoutItemReference> reference_;
    LayoutAttribute attribute_;
};

// The relations every kind of anchor offers against an anchor of the same kind.
template <class Self>
class TypedLayoutAnchor : public LayoutAnchor {
public:
    using LayoutAnchor::LayoutAnchor;

    std::shared_ptr<LayoutConstraint> constraintEqualTo(const Self& anchor, double constant = 0) const {
        return makeConstraint(LayoutRelation::equal, &anchor, 1, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const Self& anchor, double constant = 0) const {
        return makeConstraint(LayoutRelation::greaterThanOrEqual, &anchor, 1, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const Self& anchor, double constant = 0) const {
        return makeConstraint(LayoutRelation::lessThanOrEqual, &anchor, 1, constant);
    }
};

}  // namespace velk::ui
