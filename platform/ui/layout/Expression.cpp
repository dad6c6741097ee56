/*
 * Builds linear expressions over layout variables as a term list plus a constant. Combining
 * expressions appends scaled terms, and repeated variables are merged only by reduced. value and
 * description read the variables' current values and names.
 */
#include <velk/ui/layout/Expression.hpp>

#include <cstdio>
#include <algorithm>

namespace velk::ui::layout {

namespace {

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

Expression::Expression(double constant) : constant_(constant) {}

Expression::Expression(const Variable& variable, double coefficient, double constant)
    : terms_{{variable, coefficient}}, constant_(constant) {}

// Appends without merging, so a variable may appear in several terms until reduced is called.
Expression& Expression::add(const Variable& variable, double coefficient) {
    terms_.push_back({variable, coefficient});
    return *this;
}

// Scales both the terms and the constant of other: adding x + 3 with factor -1 contributes -x and
// -3.
Expression& Expression::add(const Expression& other, double factor) {
    for (const Term& term : other.terms_) terms_.push_back({term.variable, term.coefficient * factor});
    constant_ += other.constant_ * factor;
    return *this;
}

Expression Expression::reduced() const {
    // Expressions hold a handful of terms: a linear search beats a map.
    Expression result(constant_);
    for (const Term& term : terms_) {
        auto same = std::find_if(result.terms_.begin(), result.terms_.end(),
                                 [&](const Term& held) { return held.variable == term.variable; });
        if (same == result.terms_.end()) {
            result.terms_.push_back(term);
        } else {
            same->coefficient += term.coefficient;
        }
    }
    // Terms that cancel, such as x - x, are removed rather than kept at zero.
    std::erase_if(result.terms_, [](const Term& term) { return term.coefficient == 0; });
    return result;
}

double Expression::value() const {
    double sum = constant_;
    for (const Term& term : terms_) sum += term.coefficient * term.variable.value();
    return sum;
}

std::string Expression::description() const {
    std::string text;
    for (const Term& term : terms_) {
        if (!text.empty()) text += " + ";
        // A coefficient of 1 stays implicit and unnamed variables show as ?; 2 times x with
        // constant -3 reads 2*x + -3.
        if (term.coefficient != 1) text += number(term.coefficient) + "*";
        text += term.variable.name().empty() ? "?" : term.variable.name();
    }
    // The constant is omitted when zero unless there are no terms, so an empty expression reads 0.
    if (constant_ != 0 || text.empty()) text += (text.empty() ? "" : " + ") + number(constant_);
    return text;
}

Expression operator+(Expression a, const Expression& b) { return std::move(a.add(b)); }
Expression operator-(Expression a, const Expression& b) { return std::move(a.add(b, -1)); }
// Rebuilds the result term by term instead of scaling a in place.
Expression operator*(Expression a, double factor) {
    Expression result(a.constant() * factor);
    for (const Term& term : a.terms()) result.add(term.variable, term.coefficient * factor);
    return result;
}
Expression operator*(double factor, Expression a) { return std::move(a) * factor; }

}  // namespace velk::ui::layout
