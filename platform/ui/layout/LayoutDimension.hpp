/*
 * Width and height anchors build constraints in two shapes: a dimension against a fixed constant,
 * or against another dimension scaled by a multiplier plus a constant. Each method passes its
 * relation and operands to makeConstraint from TypedLayoutAnchor, and the using declarations keep
 * the inherited constraintEqualTo overloads visible next to the three-argument ones declared here.
 */
#pragma once
#include <velk/base/Export.hpp>
#include <velk/ui/layout/LayoutAnchor.hpp>

namespace velk::ui {

// Width and height anchors: against a constant, or against another dimension with a multiplier.
class VELK_EXPORT LayoutDimension final : public TypedLayoutAnchor<LayoutDimension> {
public:
    using TypedLayoutAnchor::TypedLayoutAnchor;
    using TypedLayoutAnchor::constraintEqualTo;
    using TypedLayoutAnchor::constraintGreaterThanOrEqualTo;
    using TypedLayoutAnchor::constraintLessThanOrEqualTo;

    // With no second anchor and a multiplier of 0, the constraint reads first relation constant;
    // for example, 44 fixes the dimension at 44.
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const {
        return makeConstraint(LayoutRelation::equal, nullptr, 0, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const {
        return makeConstraint(LayoutRelation::greaterThanOrEqual, nullptr, 0, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const {
        return makeConstraint(LayoutRelation::lessThanOrEqual, nullptr, 0, constant);
    }
    // The constraint reads first = multiplier * anchor + constant; for example, a multiplier of
    // 0.5 and a constant of 10 against a 200-wide anchor give 110.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutDimension& anchor, double multiplier,
                                                        double constant) const {
        return makeConstraint(LayoutRelation::equal, &anchor, multiplier, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutDimension& anchor, double multiplier,
                                                                     double constant) const {
        return makeConstraint(LayoutRelation::greaterThanOrEqual, &anchor, multiplier, constant);
    }
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutDimension& anchor, double multiplier,
                                                                  double constant) const {
        return makeConstraint(LayoutRelation::lessThanOrEqual, &anchor, multiplier, constant);
    }
};

}  // namespace velk::ui
