#pragma once
#include <cstddef>
#include <memory>

#include <velk/ui/layout/Constraint.hpp>

namespace velk::ui::layout {

// An incremental simplex solver in the Cassowary manner: required constraints hold exactly, the others
// are met as well as their priorities allow. Constraints and constants can change at any time and only
// the affected part of the tableau moves.
class Solver {
public:
    Solver();
    ~Solver();
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;

    // False when a required constraint cannot hold with the others: it is reported on the console and
    // left out, and the solution stays as it was.
    bool addConstraint(const Constraint& constraint);
    void removeConstraint(const Constraint& constraint);
    bool hasConstraint(const Constraint& constraint) const;
    // Sets the constant of the constraint's expression (lhs - rhs). False when a required constraint
    // could no longer hold: it is reported and left out.
    bool setConstant(const Constraint& constraint, double constant);

    // An edit variable is pulled towards the last suggested value at its priority (below required).
    void addEditVariable(const Variable& variable, double priority);
    void removeEditVariable(const Variable& variable);
    bool hasEditVariable(const Variable& variable) const;
    void suggestValue(const Variable& variable, double value);

    // Writes the solution into the variables.
    void updateVariables();
    std::size_t constraintCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velk::ui::layout
