/*
 * Checks the layout constraint solver against hand-worked systems, constant changes and removals,
 * edit variables, unsatisfiable required constraints and long random edit sequences. Each test
 * adds constraints, calls updateVariables to write the results into the Variable objects, and only
 * then reads value(). The fixture swaps the console handler for one that collects every line, so a
 * test can tell whether the solver reported a broken constraint; SetUp and TearDown must pair up
 * so the previous handler comes back. The random test compares the weighted error of the
 * incremental solution with that of a solver rebuilt from the same constraints, because equally
 * good solutions may place variables differently.
 */
#include <velk/ui/layout/Solver.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <velk/base/Console.hpp>

namespace velk::ui::layout {
namespace {

class SolverTest : public ::testing::Test {
protected:
    // The handler lambda captures this, so it must be replaced in TearDown before the fixture goes
    // away.
    void SetUp() override {
        previous_ = base::console().setHandler(
            [this](base::Console::Level, std::string_view line) { lines_.emplace_back(line); });
    }
    void TearDown() override { base::console().setHandler(previous_); }

    // Scans every captured line for the solver's unsatisfiable message; clearing lines_ first
    // limits the check to the calls that follow.
    bool brokeAny() const {
        for (const auto& line : lines_) {
            if (line.find("Unable to simultaneously satisfy constraints") != std::string::npos) return true;
        }
        return false;
    }

    Solver solver_;
    // Shared by the tests that use solver_; the table cases make their own so one case's
    // constraints never reach another.
    Variable a_{"a"}, b_{"b"}, c_{"c"}, d_{"d"};
    std::vector<std::string> lines_;
    base::Console::Handler previous_;
};

struct TableCase {
    std::string name;
    // Receives the case's four fresh variables and returns its constraints; a variable that
    // appears in none of them stays at 0.
    std::function<std::vector<Constraint>(Variable a, Variable b, Variable c, Variable d)> build;
    std::vector<double> expected;  // a, b, c, d
};

TEST_F(SolverTest, SolvesTableOfSystems) {
    using R = Relation;
    // In the compression case a's cap of 80 at 999 outranks its minimum of 100 at 750, giving 80,
    // while b hugs to 60 and c takes the rest of 200, which is 140. In the chain case b = 0 + 20 +
    // 8 = 28 and c = 300 - 28 - 8 = 264.
    const std::vector<TableCase> cases = {
        {"equality chain with multiplier",
         [](Variable a, Variable b, Variable c, Variable d) {
             // a = 10, b = 10 + 20 = 30, c = 30 * 2 = 60, d = 60 - 10 = 50.
             return std::vector<Constraint>{{a, R::equal, 10}, {b, R::equal, a + 20}, {c, R::equal, b * 2},
                                            {d, R::equal, c - a}};
         },
         {10, 30, 60, 50}},
        {"sum split evenly",
         [](Variable a, Variable b, Variable, Variable) {
             // a + b = 100 together with a = b gives 50 each; c and d appear in no constraint and
             // stay 0.
             return std::vector<Constraint>{{a + b, R::equal, 100}, {a, R::equal, b}};
         },
         {50, 50, 0, 0}},
        {"required bound beats a weak wish",
         [](Variable a, Variable, Variable, Variable) {
             // The three-argument bound holds against the wish at priority 250, so a stops at 100
             // rather than 50.
             return std::vector<Constraint>{{a, R::greaterOrEqual, 100}, {a, R::equal, 50, 250}};
         },
         {100, 0, 0, 0}},
        {"wish inside and outside two bounds",
         [](Variable a, Variable b, Variable, Variable) {
             // a's wish of 15 lies inside [10, 20] and is met; b's wish of 30 lies outside it, so
             // b ends on its upper bound 20.
             return std::vector<Constraint>{{a, R::greaterOrEqual, 10}, {a, R::lessOrEqual, 20}, {a, R::equal, 15, 500},
                                            {b, R::greaterOrEqual, 10}, {b, R::lessOrEqual, 20}, {b, R::equal, 30, 500}};
         },
         {15, 20, 0, 0}},
        {"higher priority wins, even by one point",
         [](Variable a, Variable b, Variable, Variable) {
             // For each variable the wish with the larger priority decides the value 10, both at
             // 750 over 250 and at 251 over 250.
             return std::vector<Constraint>{{a, R::equal, 20, 250}, {a, R::equal, 10, 750},
                                            {b, R::equal, 20, 250}, {b, R::equal, 10, 251}};
         },
         {10, 10, 0, 0}},
        {"compression resistance over hugging, both over nothing",
         [](Variable a, Variable b, Variable c, Variable) {
             // a: content 100, room 80 from a required edge; b: content 60 hugged in a 200 slot.
             return std::vector<Constraint>{{a, R::greaterOrEqual, 100, 750}, {a, R::lessOrEqual, 100, 250},
                                            {a, R::lessOrEqual, 80, 999},
                                            {b, R::greaterOrEqual, 60, 750}, {b, R::lessOrEqual, 60, 250},
                                            {b + c, R::equal, 200}, {c, R::greaterOrEqual, 0}};
         },
         {80, 60, 140, 0}},
        {"left-to-right chain between fixed edges",
         [](Variable a, Variable b, Variable c, Variable d) {
             // a | 8 | b(width c) | 8 | d, a at 0 with width 20, d at 300: c stretches.
             return std::vector<Constraint>{{a, R::equal, 0}, {b, R::equal, a + 20 + 8}, {d, R::equal, b + c + 8},
                                            {d, R::equal, 300}, {c, R::greaterOrEqual, 10}};
         },
         {0, 28, 264, 300}},
    };
    // Each case gets its own Solver and Variables, so nothing from an earlier case is carried into
    // a later one.
    for (const TableCase& item : cases) {
        Solver solver;
        Variable a("a"), b("b"), c("c"), d("d");
        // Streaming item.name labels any failure with its case.
        for (const Constraint& constraint : item.build(a, b, c, d)) EXPECT_TRUE(solver.addConstraint(constraint)) << item.name;
        // Values are read only after updateVariables has written them.
        solver.updateVariables();
        EXPECT_NEAR(a.value(), item.expected[0], 1e-6) << item.name;
        EXPECT_NEAR(b.value(), item.expected[1], 1e-6) << item.name;
        EXPECT_NEAR(c.value(), item.expected[2], 1e-6) << item.name;
        EXPECT_NEAR(d.value(), item.expected[3], 1e-6) << item.name;
    }
    // Checked once after all the cases: none of them may have logged a broken constraint.
    EXPECT_FALSE(brokeAny());
}

TEST_F(SolverTest, ChangedConstantsMoveTheSolutionAndRemovalUndoesAConstraint) {
    Constraint left(a_, Relation::equal, 10);
    Constraint width(b_, Relation::equal, a_ + 50);
    Constraint cap(b_, Relation::lessOrEqual, 100);
    Constraint wish(c_, Relation::equal, b_, 500);
    Constraint limit(c_, Relation::lessOrEqual, 200);
    // Initially a = 10 and b = 60, and the wish c = b at 500 gives c = 60, which is under the
    // limit of 200.
    for (const auto& constraint : {left, width, cap, wish, limit}) ASSERT_TRUE(solver_.addConstraint(constraint));
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(b_.value(), 60);
    EXPECT_DOUBLE_EQ(c_.value(), 60);

    // a = 30: b follows along the chain.
    EXPECT_TRUE(solver_.setConstant(left, -30));
    // With -30 as its constant, left holds a at 30, so b = 30 + 50 = 80 and c, wishing to equal b,
    // follows to 80.
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(b_.value(), 80);
    EXPECT_DOUBLE_EQ(c_.value(), 80);

    // The limit of c becomes binding and then loose again.
    EXPECT_TRUE(solver_.setConstant(limit, -70));
    // With constant -70 the limit holds c at 70, although its wish is 80.
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(c_.value(), 70);
    EXPECT_TRUE(solver_.setConstant(limit, -500));
    // At -500 the limit no longer binds, and c returns to b's value of 80.
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(c_.value(), 80);

    // Removing the wish frees c; the new wish at 300 sets it to 5, well under the limit of 500.
    solver_.removeConstraint(wish);
    EXPECT_FALSE(solver_.hasConstraint(wish));
    EXPECT_TRUE(solver_.addConstraint(Constraint(c_, Relation::equal, 5, 300)));
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(c_.value(), 5);
    EXPECT_FALSE(brokeAny());
}

TEST_F(SolverTest, EditVariablesFollowSuggestionsWithinRequiredBounds) {
    ASSERT_TRUE(solver_.addConstraint(Constraint(a_, Relation::lessOrEqual, 30)));
    ASSERT_TRUE(solver_.addConstraint(Constraint(b_, Relation::equal, a_ * 2)));
    // Makes a editable at strength 500; a suggestion is then followed only as far as the required
    // bound a ≤ 30 allows.
    solver_.addEditVariable(a_, 500);
    EXPECT_TRUE(solver_.hasEditVariable(a_));
    // 12 is inside the bound, so a = 12 and b = 2 * 12 = 24.
    solver_.suggestValue(a_, 12);
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(a_.value(), 12);
    EXPECT_DOUBLE_EQ(b_.value(), 24);
    // 42 is past the bound, so a stops at 30.
    solver_.suggestValue(a_, 42);
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(a_.value(), 30);
    solver_.removeEditVariable(a_);
    EXPECT_FALSE(solver_.hasEditVariable(a_));
    EXPECT_FALSE(brokeAny());
}

TEST_F(SolverTest, UnsatisfiableRequiredConstraintsAreReportedAndLeftOut) {
    ASSERT_TRUE(solver_.addConstraint(Constraint(a_, Relation::equal, 10)));
    ASSERT_TRUE(solver_.addConstraint(Constraint(b_, Relation::equal, a_ + 5)));
    // The required base: a = 10, b = 15 and c ≥ 15.
    ASSERT_TRUE(solver_.addConstraint(Constraint(c_, Relation::greaterOrEqual, b_)));
    // Implied by the others: accepted.
    EXPECT_TRUE(solver_.addConstraint(Constraint(b_, Relation::equal, 15)));

    struct Bad {
        std::string name;
        Constraint constraint;
    };
    // Each entry conflicts with the base: a = 20 against a = 10, b - a = 7 against 5, b ≤ 3
    // against b = 15, and c ≤ b - 1 against c ≥ b.
    const std::vector<Bad> bad = {
        {"equality against equality", Constraint(a_, Relation::equal, 20)},
        {"equality against a chain", Constraint(b_ - a_, Relation::equal, 7)},
        {"inequality below a fixed value", Constraint(b_, Relation::lessOrEqual, 3)},
        {"inequality against an inequality", Constraint(c_, Relation::lessOrEqual, b_ - 1)},
    };
    for (const Bad& item : bad) {
        // Cleared for each item, so brokeAny reflects only that item's add.
        lines_.clear();
        EXPECT_FALSE(solver_.addConstraint(item.constraint)) << item.name;
        EXPECT_FALSE(solver_.hasConstraint(item.constraint)) << item.name;
        EXPECT_TRUE(brokeAny()) << item.name;
        // The values after each refusal show that the rejected constraint left nothing behind.
        solver_.updateVariables();
        EXPECT_DOUBLE_EQ(a_.value(), 10) << item.name;
        EXPECT_DOUBLE_EQ(b_.value(), 15) << item.name;
    }

    // A constant change that breaks a required inequality drops that constraint only.
    Constraint cap(d_, Relation::lessOrEqual, b_);
    ASSERT_TRUE(solver_.addConstraint(cap));
    Constraint floor(d_, Relation::greaterOrEqual, 10);
    // Together with cap, d must lie between 10 and b = 15, which is satisfiable.
    ASSERT_TRUE(solver_.addConstraint(floor));
    lines_.clear();
    // The constant -100 asks for d ≥ 100, above the cap of 15; setConstant returns false and
    // removes only the floor.
    EXPECT_FALSE(solver_.setConstant(floor, -100));
    EXPECT_TRUE(brokeAny());
    EXPECT_FALSE(solver_.hasConstraint(floor));
    EXPECT_TRUE(solver_.hasConstraint(cap));

    // An implied equality whose constant changes stops being implied: it is the one broken.
    Constraint implied(c_ - b_, Relation::equal, 0);
    // With c = 15 the equality c - b = 0 is already true, so implied is accepted.
    ASSERT_TRUE(solver_.addConstraint(Constraint(c_, Relation::equal, 15)));
    ASSERT_TRUE(solver_.addConstraint(implied));
    lines_.clear();
    // With -4 the equality asks for c = b + 4 = 19 against c = 15 and b = 15; the changed
    // constraint is the one dropped, and a, b and c keep their values.
    EXPECT_FALSE(solver_.setConstant(implied, -4));
    EXPECT_TRUE(brokeAny());
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(a_.value(), 10);
    EXPECT_DOUBLE_EQ(b_.value(), 15);
    EXPECT_DOUBLE_EQ(c_.value(), 15);

    // Still usable afterwards.
    EXPECT_TRUE(solver_.addConstraint(Constraint(d_, Relation::equal, a_ + 1)));
    solver_.updateVariables();
    EXPECT_DOUBLE_EQ(d_.value(), 11);
}

// The weighted error a solution leaves, over the non-required constraints.
double weightedError(const std::vector<Constraint>& constraints) {
    double total = 0;
    for (const Constraint& constraint : constraints) {
        if (constraint.isRequired()) continue;
        double value = constraint.expression().value();
        // As in holds, the expression's value is compared with zero: an equality's violation is
        // its distance from 0, a ≤ constraint's is its excess above 0, and a ≥ constraint's is its
        // shortfall below 0.
        double violation = constraint.relation() == Relation::equal          ? std::abs(value)
                           : constraint.relation() == Relation::lessOrEqual ? std::max(0.0, value)
                                                                             : std::max(0.0, -value);
        // Every 50 priority points double the weight: 250 weighs 2^5 = 32, 251 a little more, and
        // 750 weighs 2^15 = 32768.
        total += violation * std::exp2(constraint.priority() / 50.0);
    }
    return total;
}

// True when the expression meets its relation to zero within 1e-6.
bool holds(const Constraint& constraint) {
    double value = constraint.expression().value();
    switch (constraint.relation()) {
    case Relation::equal: return std::abs(value) < 1e-6;
    case Relation::lessOrEqual: return value < 1e-6;
    case Relation::greaterOrEqual: return value > -1e-6;
    }
    // Reached only for a relation value outside the three cases.
    return false;
}

// Random edits of a feasible system: the incremental solution must hold every required constraint
// and be as good as solving the same system from scratch. Two shapes: any variable against any other,
// and a chain where each new variable is tied to the few before it, as views stacked one below another are.
TEST_F(SolverTest, IncrementalEditsMatchSolvingFromScratch) {
    struct Shape {
        std::string name;
        int variables;
        bool chain;
    };
    // The any-pair shape uses 12 variables and the chain shape uses 60.
    for (const Shape& shape : {Shape{"any pair", 12, false}, Shape{"chain", 60, true}}) {
        SCOPED_TRACE(shape.name);
        Solver solver;
        // The fixed seed makes every run take the same steps, so a failing step number can be
        // reproduced.
        std::mt19937 random(7);
        std::vector<Variable> variables;
        // The relational constraints are built from gaps between these values, so this assignment
        // satisfies every one of them.
        std::vector<double> hidden;  // a solution every required constraint keeps
        for (int i = 0; i < shape.variables; ++i) {
            variables.emplace_back("v" + std::to_string(i));
            hidden.push_back(std::uniform_real_distribution<double>(0, 500)(random));
        }
        int reached = 1;  // in a chain, the variables met so far
        auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        auto makeConstraint = [&]() {
            // In the any-pair shape both ends are drawn over all the variables and may be the same
            // one.
            int i = uniform(0, shape.variables - 1), j = uniform(0, shape.variables - 1);
            if (shape.chain) {
                // Mostly the next new variable; now and then one already met.
                const bool next = reached < shape.variables && (reached == 1 || uniform(0, 2) > 0);
                i = next ? reached++ : uniform(1, reached - 1);
                // j lies 1 to 3 places before i and is clamped at v0; for example, i = 1 gives j =
                // 0.
                j = std::max(0, i - uniform(1, 3));
            }
            // An equality ties the two at exactly this gap, ≤ allows 10 above it and ≥ allows 10
            // below it, and all three keep the hidden values.
            double gap = hidden[i] - hidden[j];
            switch (uniform(0, 3)) {
            case 0: return Constraint(variables[i], Relation::equal, variables[j] + gap);
            case 1: return Constraint(variables[i], Relation::lessOrEqual, variables[j] + gap + 10);
            case 2: return Constraint(variables[i], Relation::greaterOrEqual, variables[j] + gap - 10);
            default:
                // A wish toward a random target in [0, 500] with a priority from 1 to 999, which
                // the hidden values need not meet.
                return Constraint(variables[i], Relation::equal, std::uniform_real_distribution<double>(0, 500)(random),
                                  uniform(1, 999));
            }
        };
        std::vector<Constraint> active;
        for (int step = 0; step < 400; ++step) {
            // About six steps in ten add a constraint, and so does every step with an empty list;
            // two in ten remove one and two in ten change a constant.
            int action = uniform(0, 9);
            if (action < 6 || active.empty()) {
                Constraint constraint = makeConstraint();
                ASSERT_TRUE(solver.addConstraint(constraint)) << "step " << step;
                active.push_back(constraint);
            } else if (action < 8) {
                std::size_t index = std::uniform_int_distribution<std::size_t>(0, active.size() - 1)(random);
                solver.removeConstraint(active[index]);
                // The cast turns the size_t index into a signed offset for iterator arithmetic.
                active.erase(active.begin() + static_cast<long>(index));
            } else {
                std::size_t index = std::uniform_int_distribution<std::size_t>(0, active.size() - 1)(random);
                Constraint& constraint = active[index];
                // Keeps required ones true of the hidden solution: loosen inequalities, shift wishes.
                double constant = constraint.expression().constant();
                // Because holds compares the expression with zero, lowering a ≤ constant or
                // raising a ≥ one loosens the constraint by 5, and a required equality keeps its
                // constant; every other constraint moves by up to 50 either way.
                double change = constraint.isRequired()
                                    ? (constraint.relation() == Relation::lessOrEqual      ? -5
                                       : constraint.relation() == Relation::greaterOrEqual ? 5
                                                                                           : 0)
                                    : std::uniform_real_distribution<double>(-50, 50)(random);
                ASSERT_TRUE(solver.setConstant(constraint, constant + change)) << "step " << step;
            }
            solver.updateVariables();
            for (const Constraint& constraint : active) {
                if (constraint.isRequired()) {
                    ASSERT_TRUE(holds(constraint)) << "step " << step << ": " << constraint.description();
                }
            }
            // Read before the fresh solver runs, because fresh writes its own result into the same
            // Variable objects.
            double incremental = weightedError(active);
            Solver fresh;
            // Every required constraint holds for the hidden values, so the rebuilt solver must
            // accept each one.
            for (const Constraint& constraint : active) ASSERT_TRUE(fresh.addConstraint(constraint));
            fresh.updateVariables();
            // Errors are compared rather than values, because a tie between wishes may be broken
            // differently; the tolerance is 1e-4 of the error plus 1e-4.
            ASSERT_NEAR(incremental, weightedError(active), 1e-4 * (1 + incremental)) << "step " << step;
        }
    }
    EXPECT_FALSE(brokeAny());
}

}  // namespace
}  // namespace velk::ui::layout
