/*
 * Builds constraints as one reduced expression compared with zero and describes them for the
 * console.
 */
#include <velk/ui/layout/Constraint.hpp>

#include <algorithm>

namespace velk::ui::layout {

Constraint::Constraint(const Expression& lhs, Relation relation, const Expression& rhs, double priority)
    : data_(std::make_shared<Data>(Data{(lhs - rhs).reduced(), relation, std::clamp(priority, 1.0, kRequired), {}})) {}

std::string Constraint::description() const {
    if (data_->describe) return data_->describe();
    // Indexed by the Relation order: lessOrEqual, equal, greaterOrEqual.
    static constexpr const char* kSymbols[] = {" <= 0", " == 0", " >= 0"};
    return data_->expression.description() + kSymbols[static_cast<int>(data_->relation)];
}

}  // namespace velk::ui::layout
