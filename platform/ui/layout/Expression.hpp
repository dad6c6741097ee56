#pragma once
#include <string>
#include <vector>

#include <velk/ui/layout/Variable.hpp>

namespace velk::ui::layout {

struct Term {
    Variable variable;
    double coefficient = 1;
};

// A linear expression: the sum of its terms plus a constant.
class Expression {
public:
    Expression(double constant = 0);  // NOLINT: numbers read as expressions
    Expression(const Variable& variable, double coefficient = 1, double constant = 0);  // NOLINT

    const std::vector<Term>& terms() const { return terms_; }
    double constant() const { return constant_; }
    void setConstant(double constant) { constant_ = constant; }

    Expression& add(const Variable& variable, double coefficient);
    Expression& add(const Expression& other, double factor = 1);
    // Merges repeated variables and drops zero terms.
    Expression reduced() const;
    // The value with the variables' current values.
    double value() const;
    std::string description() const;

private:
    std::vector<Term> terms_;
    double constant_ = 0;
};

Expression operator+(Expression a, const Expression& b);
Expression operator-(Expression a, const Expression& b);
Expression operator*(Expression a, double factor);
Expression operator*(double factor, Expression a);

}  // namespace velk::ui::layout
