#pragma once
#include <functional>
#include <memory>
#include <string>

#include <velk/ui/layout/Expression.hpp>

namespace velk::ui::layout {

enum class Relation { lessOrEqual, equal, greaterOrEqual };

// Priorities run from 1 to 1000; 1000 must hold, anything lower is weighed against the rest.
inline constexpr double kRequired = 1000;

// One relation between two linear expressions, as the solver takes it: (lhs - rhs) relation 0.
// A handle; copies name the same constraint.
class Constraint {
public:
    Constraint(const Expression& lhs, Relation relation, const Expression& rhs = {}, double priority = kRequired);

    const Expression& expression() const { return data_->expression; }
    Relation relation() const { return data_->relation; }
    double priority() const { return data_->priority; }
    bool isRequired() const { return data_->priority >= kRequired; }

    // What the console shows when the constraint has to be broken; made only when needed.
    std::string description() const;
    void setDescriber(std::function<std::string()> describe) { data_->describe = std::move(describe); }

    std::uintptr_t id() const { return reinterpret_cast<std::uintptr_t>(data_.get()); }
    bool operator==(const Constraint& other) const { return data_ == other.data_; }

private:
    friend class Solver;
    struct Data {
        Expression expression;
        Relation relation;
        double priority;
        std::function<std::string()> describe;
    };
    std::shared_ptr<Data> data_;
};

}  // namespace velk::ui::layout
