#include <velk/ui/layout/Solver.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <velk/base/Console.hpp>

namespace velk::ui::layout {

namespace {

constexpr double kEpsilon = 1e-8;
// A guard against numeric trouble: no sane layout needs this many pivots in one pass.
constexpr int kMaxPivots = 100000;

bool nearZero(double value) { return std::abs(value) < kEpsilon; }

// Every 50 points of priority double the weight: a higher priority wins a tie of one against one,
// and only many lower ones pulling together can outweigh it.
double weightOf(double priority) { return std::exp2(priority / 50.0); }

enum class Kind : std::uint8_t { invalid, external, slack, error, dummy };

struct Symbol {
    std::uint32_t id = 0;
    Kind kind = Kind::invalid;

    bool valid() const { return kind != Kind::invalid; }
    bool pivotable() const { return kind == Kind::slack || kind == Kind::error; }
};

struct Cell {
    Symbol symbol;
    double coefficient;
};

// basic = constant + sum of coefficient * parametric symbol; cells sorted by symbol id.
// A bit mask of the symbols present (id modulo 64) lets most rows answer "not here" at once.
class Row {
public:
    explicit Row(double constant = 0) : constant(constant) {}

    double constant;
    std::vector<Cell> cells;

    bool mayContain(Symbol symbol) const { return mask_ & bitOf(symbol); }

    // Adds a cell after the last one; symbols must come in increasing id order.
    void append(Symbol symbol, double coefficient) {
        cells.push_back({symbol, coefficient});
        mask_ |= bitOf(symbol);
    }

    double coefficientFor(Symbol symbol) const {
        if (!mayContain(symbol)) return 0;
        auto it = find(symbol);
        return it != cells.end() && it->symbol.id == symbol.id ? it->coefficient : 0;
    }

    void insert(Symbol symbol, double coefficient) {
        auto it = find(symbol);
        if (it != cells.end() && it->symbol.id == symbol.id) {
            it->coefficient += coefficient;
            if (nearZero(it->coefficient)) cells.erase(it);
        } else if (!nearZero(coefficient)) {
            cells.insert(it, {symbol, coefficient});
            mask_ |= bitOf(symbol);
        }
    }

    // Adds factor times the other row, merging the two sorted cell lists.
    void insert(const Row& other, double factor) {
        constant += other.constant * factor;
        // A short row into a long one (the objective) goes in cell by cell, so the long row is not copied.
        if (other.cells.size() * 16 < cells.size()) {
            for (const Cell& cell : other.cells) insert(cell.symbol, cell.coefficient * factor);
            return;
        }
        // The merge goes into a buffer that is then copied back: the cells keep their storage (growing it by
        // doubling), so long rows merged again and again do not allocate each time.
        static thread_local std::vector<Cell> merged;
        merged.clear();
        mask_ = 0;
        auto keep = [this](const Cell& cell) {
            merged.push_back(cell);
            mask_ |= bitOf(cell.symbol);
        };
        auto a = cells.begin();
        auto b = other.cells.begin();
        while (a != cells.end() || b != other.cells.end()) {
            if (b == other.cells.end() || (a != cells.end() && a->symbol.id < b->symbol.id)) {
                keep(*a++);
            } else if (a == cells.end() || b->symbol.id < a->symbol.id) {
                double coefficient = b->coefficient * factor;
                if (!nearZero(coefficient)) keep({b->symbol, coefficient});
                ++b;
            } else {
                double coefficient = a->coefficient + b->coefficient * factor;
                if (!nearZero(coefficient)) keep({a->symbol, coefficient});
                ++a;
                ++b;
            }
        }
        if (cells.capacity() < merged.size()) cells.reserve(std::max(merged.size(), 2 * cells.capacity()));
        cells.assign(merged.begin(), merged.end());
    }

    void remove(Symbol symbol) {
        if (!mayContain(symbol)) return;
        auto it = find(symbol);
        if (it != cells.end() && it->symbol.id == symbol.id) cells.erase(it);
    }

    void reverseSign() {
        constant = -constant;
        for (Cell& cell : cells) cell.coefficient = -cell.coefficient;
    }

    // Turns "0 = row" into "symbol = row'".
    void solveFor(Symbol symbol) {
        double factor = -1.0 / coefficientFor(symbol);
        remove(symbol);
        constant *= factor;
        for (Cell& cell : cells) cell.coefficient *= factor;
    }

    // Turns "lhs = row" (row holding rhs) into "rhs = row'".
    void solveFor(Symbol lhs, Symbol rhs) {
        insert(lhs, -1.0);
        solveFor(rhs);
    }

    // Replaces the symbol by the row that now defines it; true when the symbol was there.
    bool substitute(Symbol symbol, const Row& row) {
        if (!mayContain(symbol)) return false;
        auto it = find(symbol);
        if (it == cells.end() || it->symbol.id != symbol.id) return false;
        double coefficient = it->coefficient;
        cells.erase(it);
        insert(row, coefficient);
        return true;
    }

    bool allDummies() const {
        for (const Cell& cell : cells) {
            if (cell.symbol.kind != Kind::dummy) return false;
        }
        return true;
    }

private:
    static std::uint64_t bitOf(Symbol symbol) { return std::uint64_t{1} << (symbol.id & 63); }

    std::vector<Cell>::iterator find(Symbol symbol) {
        return std::lower_bound(cells.begin(), cells.end(), symbol.id,
                                [](const Cell& cell, std::uint32_t id) { return cell.symbol.id < id; });
    }
    std::vector<Cell>::const_iterator find(Symbol symbol) const {
        return std::lower_bound(cells.begin(), cells.end(), symbol.id,
                                [](const Cell& cell, std::uint32_t id) { return cell.symbol.id < id; });
    }

    std::uint64_t mask_ = 0;
};

// `order` grows with every row added: a variable's row only names variables whose rows are older.
struct BasicRow {
    Symbol symbol;
    Row row;
    std::uint64_t order = 0;
    double value = 0;  // a variable's, as last evaluated
};

// Coefficients by symbol id while a row is written out: open addressing, emptied slot by slot, so its size
// follows the largest row written out rather than every symbol the solver ever made.
class CoefficientTable {
public:
    // The coefficient for the id; `made` tells whether it was not there yet (it then starts at zero).
    double& at(std::uint32_t id, bool& made) {
        if ((used_.size() + 1) * 2 > keys_.size()) grow();
        std::size_t slot = find(id);
        made = keys_[slot] != id;
        if (made) {
            keys_[slot] = id;
            values_[slot] = 0;
            used_.push_back(static_cast<std::uint32_t>(slot));
        }
        return values_[slot];
    }

    void clear() {
        for (std::uint32_t slot : used_) keys_[slot] = 0;
        used_.clear();
    }

private:
    // The id's slot, or the empty one where it would go (ids start at 1, so 0 marks an empty slot).
    std::size_t find(std::uint32_t id) const {
        const std::size_t mask = keys_.size() - 1;
        std::size_t slot = (id * 2654435761u) & mask;
        while (keys_[slot] != 0 && keys_[slot] != id) slot = (slot + 1) & mask;
        return slot;
    }

    void grow() {
        std::vector<std::uint32_t> keys = std::move(keys_);
        std::vector<double> values = std::move(values_);
        keys_.assign(std::max<std::size_t>(64, keys.size() * 2), 0);
        values_.assign(keys_.size(), 0);
        for (std::uint32_t& slot : used_) {
            std::size_t moved = find(keys[slot]);
            keys_[moved] = keys[slot];
            values_[moved] = values[slot];
            slot = static_cast<std::uint32_t>(moved);
        }
    }

    std::vector<std::uint32_t> keys_;
    std::vector<double> values_;
    std::vector<std::uint32_t> used_;
};

// The rows by basic symbol, kept in one array so that passes over all rows stay cache-friendly.
class RowTable {
public:
    BasicRow* entry(Symbol symbol) {
        auto it = index_.find(symbol.id);
        return it == index_.end() ? nullptr : &rows_[it->second];
    }
    Row* find(Symbol symbol) {
        BasicRow* found = entry(symbol);
        return found ? &found->row : nullptr;
    }
    const Row* find(Symbol symbol) const {
        auto it = index_.find(symbol.id);
        return it == index_.end() ? nullptr : &rows_[it->second].row;
    }

    void insert(Symbol symbol, Row row) {
        auto [it, inserted] = index_.try_emplace(symbol.id, static_cast<std::uint32_t>(rows_.size()));
        if (inserted) {
            rows_.push_back({symbol, std::move(row), nextOrder_++});
        } else {
            rows_[it->second] = {symbol, std::move(row), nextOrder_++};
        }
    }

    // Removes the row and hands it back; none when the symbol is not basic.
    std::optional<Row> take(Symbol symbol) {
        auto it = index_.find(symbol.id);
        if (it == index_.end()) return std::nullopt;
        std::uint32_t position = it->second;
        index_.erase(it);
        Row row = std::move(rows_[position].row);
        if (position + 1 != rows_.size()) {
            rows_[position] = std::move(rows_.back());
            index_[rows_[position].symbol.id] = position;
        }
        rows_.pop_back();
        return row;
    }

    std::vector<BasicRow>::iterator begin() { return rows_.begin(); }
    std::vector<BasicRow>::iterator end() { return rows_.end(); }
    std::vector<BasicRow>::const_iterator begin() const { return rows_.begin(); }
    std::vector<BasicRow>::const_iterator end() const { return rows_.end(); }

private:
    std::vector<BasicRow> rows_;
    std::unordered_map<std::uint32_t, std::uint32_t> index_;
    std::uint64_t nextOrder_ = 1;
};

// What a constraint put into the tableau. The marker's coefficient in the row as first built
// tells how a change of the constraint's constant spreads through the tableau.
struct Tag {
    Constraint constraint;
    Symbol marker;
    Symbol other;
    double markerCoefficient = 1;
};

struct VariableEntry {
    Variable variable;
    Symbol symbol;
    int uses = 0;
};

void reportBroken(const Constraint& constraint) {
    base::console().error("Unable to simultaneously satisfy constraints. Breaking constraint: " +
                          constraint.description());
}

}  // namespace

// The rows of slack, error and dummy symbols, the objective and the artificial row hold parametric symbols
// only. A variable's row may also name variables that have older rows of their own: a chain of views then
// costs one short row a link, where rows written out in full would repeat the whole chain above them.
struct Solver::Impl {
    std::unordered_map<std::uintptr_t, Tag> constraints;
    std::unordered_map<std::uintptr_t, VariableEntry> variables;
    std::unordered_map<std::uintptr_t, Constraint> edits;
    RowTable rows;
    std::vector<Symbol> infeasible;
    Row objective;
    // True while the objective is known to have no term left to improve (set once optimized; adding an error
    // term with its positive weight keeps it), so adding a constraint skips the search for one.
    bool objectiveSettled = true;
    std::optional<Row> artificial;
    std::uint32_t nextId = 1;
    std::uint64_t pivots = 0;
    // Buffers for expand, kept between calls.
    CoefficientTable expansion;
    std::vector<Symbol> expansionSymbols;
    std::vector<BasicRow*> expansionRows;

    Symbol makeSymbol(Kind kind) { return {nextId++, kind}; }

    Row* basicRow(Symbol symbol) { return rows.find(symbol); }

    Symbol symbolFor(const Variable& variable) {
        auto [it, inserted] = variables.try_emplace(variable.id(), VariableEntry{variable, {}, 0});
        if (inserted) it->second.symbol = makeSymbol(Kind::external);
        return it->second.symbol;
    }

    // Counts how many constraints use each variable, forgetting those no constraint uses any more
    // (a change of 0 forgets the ones a rejected constraint introduced).
    void countUses(const Expression& expression, int change) {
        for (const Term& term : expression.terms()) {
            auto it = variables.find(term.variable.id());
            if (it == variables.end()) continue;
            it->second.uses += change;
            if (it->second.uses > 0) continue;
            // Newer variables' rows may name it: they take its row in its place.
            if (std::optional<Row> row = rows.take(it->second.symbol)) substitute(it->second.symbol, *row);
            variables.erase(it);
        }
    }

    Row createRow(const Constraint& constraint, Tag& tag) {
        const Expression& expression = constraint.expression();
        Row row(expression.constant());
        for (const Term& term : expression.terms()) row.insert(symbolFor(term.variable), term.coefficient);
        double weight = weightOf(constraint.priority());
        if (constraint.relation() == Relation::equal) {
            if (constraint.isRequired()) {
                tag.marker = makeSymbol(Kind::dummy);
                tag.markerCoefficient = 1;
                row.insert(tag.marker, 1);
            } else {
                tag.marker = makeSymbol(Kind::error);
                tag.other = makeSymbol(Kind::error);
                tag.markerCoefficient = -1;
                row.insert(tag.marker, -1);
                row.insert(tag.other, 1);
                objective.insert(tag.marker, weight);
                objective.insert(tag.other, weight);
            }
        } else {
            double coefficient = constraint.relation() == Relation::lessOrEqual ? 1.0 : -1.0;
            tag.marker = makeSymbol(Kind::slack);
            tag.markerCoefficient = coefficient;
            row.insert(tag.marker, coefficient);
            if (!constraint.isRequired()) {
                tag.other = makeSymbol(Kind::error);
                row.insert(tag.other, -coefficient);
                objective.insert(tag.other, weight);
            }
        }
        return row;
    }

    BasicRow* variableRow(Symbol symbol) { return symbol.kind == Kind::external ? rows.entry(symbol) : nullptr; }

    // Writes the row out in parametric symbols, replacing each variable that has a row by that row.
    void expand(Row& row) {
        if (std::none_of(row.cells.begin(), row.cells.end(), [this](const Cell& cell) { return variableRow(cell.symbol); })) {
            return;
        }
        std::vector<Symbol>& touched = expansionSymbols;
        std::vector<BasicRow*>& pending = expansionRows;  // a heap, newest row on top
        touched.clear();
        expansion.clear();
        auto newer = [](const BasicRow* a, const BasicRow* b) { return a->order < b->order; };
        auto add = [&](Symbol symbol, double coefficient) {
            bool made = false;
            expansion.at(symbol.id, made) += coefficient;
            if (!made) return;
            touched.push_back(symbol);
            if (BasicRow* basic = variableRow(symbol)) {
                pending.push_back(basic);
                std::push_heap(pending.begin(), pending.end(), newer);
            }
        };
        for (const Cell& cell : row.cells) add(cell.symbol, cell.coefficient);
        double constant = row.constant;
        bool made = false;
        // Newest first: the rows naming a variable are newer than its own, so its coefficient is complete.
        while (!pending.empty()) {
            std::pop_heap(pending.begin(), pending.end(), newer);
            const BasicRow& basic = *pending.back();
            pending.pop_back();
            double coefficient = std::exchange(expansion.at(basic.symbol.id, made), 0.0);
            if (coefficient == 0) continue;
            constant += coefficient * basic.row.constant;
            for (const Cell& cell : basic.row.cells) add(cell.symbol, coefficient * cell.coefficient);
        }
        std::sort(touched.begin(), touched.end(), [](Symbol a, Symbol b) { return a.id < b.id; });
        // Every variable's coefficient went into its row's cells above, leaving it at zero here.
        Row expanded(constant);
        for (Symbol symbol : touched) {
            double coefficient = expansion.at(symbol.id, made);
            if (!nearZero(coefficient)) expanded.append(symbol, coefficient);
        }
        row = std::move(expanded);
    }

    // The variables' values, older rows first so that the variables a row names are known.
    void evaluate() {
        std::vector<BasicRow*> definitions;
        for (auto& basic : rows) {
            if (basic.symbol.kind == Kind::external) definitions.push_back(&basic);
        }
        std::sort(definitions.begin(), definitions.end(),
                  [](const BasicRow* a, const BasicRow* b) { return a->order < b->order; });
        for (BasicRow* basic : definitions) {
            double value = basic->row.constant;
            for (const Cell& cell : basic->row.cells) value += cell.coefficient * valueOf(cell.symbol);
            basic->value = value;
        }
    }

    // Parametric symbols are zero.
    double valueOf(Symbol symbol) {
        const BasicRow* basic = variableRow(symbol);
        return basic ? basic->value : 0;
    }

    static Symbol newestVariable(const Row& row) {
        for (auto it = row.cells.rbegin(); it != row.cells.rend(); ++it) {
            if (it->symbol.kind == Kind::external) return it->symbol;
        }
        return {};
    }

    static Symbol chooseSubject(const Row& row, const Tag& tag) {
        if (Symbol variable = newestVariable(row); variable.valid()) return variable;
        for (Symbol symbol : {tag.marker, tag.other}) {
            if (symbol.pivotable() && row.coefficientFor(symbol) < 0) return symbol;
        }
        return {};
    }

    // Puts a new constraint's row into the tableau; false when a required constraint contradicts the others.
    bool addRow(Row row, const Tag& tag, std::uint32_t firstNew) {
        // A variable this constraint brings in is in no other row, so its row can name variables as they are.
        if (Symbol variable = newestVariable(row); variable.valid() && variable.id >= firstNew) {
            row.solveFor(variable);
            rows.insert(variable, std::move(row));
            return true;
        }
        expand(row);
        if (row.constant < 0) row.reverseSign();
        Symbol subject = chooseSubject(row, tag);
        if (!subject.valid() && row.allDummies()) {
            // Implied by the others: kept with its marker basic, or contradicting them.
            if (!nearZero(row.constant)) return false;
            subject = tag.marker;
        }
        if (!subject.valid()) return addWithArtificialVariable(row, firstNew);
        row.solveFor(subject);
        substitute(subject, row, subject.id >= firstNew);
        rows.insert(subject, std::move(row));
        return true;
    }

    // A symbol the constraint being added has just made is in none of the rows yet (`fresh`), so they are
    // left alone; the objective may hold it (a new error) all the same.
    void substitute(Symbol symbol, const Row& row, bool fresh = false) {
        if (!fresh) {
            for (auto& basic : rows) {
                if (basic.row.substitute(symbol, row) && basic.symbol.kind != Kind::external && basic.row.constant < 0) {
                    infeasible.push_back(basic.symbol);
                }
            }
        }
        if (objective.substitute(symbol, row)) objectiveSettled = false;
        if (artificial) artificial->substitute(symbol, row);
    }

    void pivot(Symbol leaving, Symbol entering) {
        ++pivots;
        Row row = std::move(*rows.take(leaving));
        row.solveFor(leaving, entering);
        substitute(entering, row);
        rows.insert(entering, std::move(row));
    }

    // Primal simplex on the given objective; every pivot keeps the tableau feasible.
    void optimize(const Row& target) {
        const bool main = &target == &objective;
        if (main && objectiveSettled) return;
        for (int pivots = 0; pivots < kMaxPivots; ++pivots) {
            Symbol entering;
            for (const Cell& cell : target.cells) {
                if (cell.symbol.kind != Kind::dummy && cell.coefficient < 0) {
                    entering = cell.symbol;
                    break;
                }
            }
            if (!entering.valid()) {
                if (main) objectiveSettled = true;
                return;
            }
            Symbol leaving;
            double best = std::numeric_limits<double>::max();
            for (const auto& basic : rows) {
                if (basic.symbol.kind == Kind::external) continue;
                double coefficient = basic.row.coefficientFor(entering);
                if (coefficient >= 0) continue;
                double ratio = -basic.row.constant / coefficient;
                if (ratio < best - kEpsilon || (ratio < best + kEpsilon && basic.symbol.id < leaving.id)) {
                    best = ratio;
                    leaving = basic.symbol;
                }
            }
            if (!leaving.valid()) return;  // unbounded: cannot happen with non-negative error weights
            pivot(leaving, entering);
        }
        base::console().error("Layout solver stopped after too many steps");
    }

    // Dual simplex: restores feasibility after constants changed, keeping the solution optimal.
    bool dualOptimize() {
        for (int pivots = 0; !infeasible.empty(); ++pivots) {
            if (pivots == kMaxPivots) break;
            Symbol leaving = infeasible.back();
            infeasible.pop_back();
            const Row* row = basicRow(leaving);
            if (!row || nearZero(row->constant) || row->constant >= 0) continue;
            Symbol entering;
            double best = std::numeric_limits<double>::max();
            for (const Cell& cell : row->cells) {
                if (cell.symbol.kind == Kind::dummy || cell.coefficient <= 0) continue;
                double ratio = objective.coefficientFor(cell.symbol) / cell.coefficient;
                if (ratio < best - kEpsilon) {
                    best = ratio;
                    entering = cell.symbol;
                }
            }
            if (!entering.valid()) {
                infeasible.clear();
                return false;
            }
            pivot(leaving, entering);
        }
        return infeasible.empty();
    }

    // Adds a row that has no obvious subject through a temporary variable driven to zero.
    bool addWithArtificialVariable(const Row& row, std::uint32_t firstNew) {
        Symbol art = makeSymbol(Kind::slack);
        rows.insert(art, row);
        artificial = row;
        const std::uint64_t pivotsBefore = pivots;
        optimize(*artificial);
        // Without a pivot, the temporary row and this constraint's new symbols stayed out of every other row.
        const bool untouched = pivots == pivotsBefore;
        bool success = nearZero(artificial->constant);
        artificial.reset();
        if (std::optional<Row> taken = rows.take(art)) {
            Row basic = std::move(*taken);
            // Unsatisfiable: the system without the temporary row is the one we had.
            if (!success) return false;
            if (!basic.cells.empty()) {
                Symbol entering;
                for (const Cell& cell : basic.cells) {
                    if (cell.symbol.pivotable()) {
                        entering = cell.symbol;
                        break;
                    }
                }
                if (!entering.valid()) return false;
                basic.solveFor(art, entering);
                basic.remove(art);  // driven to zero
                substitute(entering, basic, untouched && entering.id >= firstNew);
                rows.insert(entering, std::move(basic));
            }
            if (untouched) return true;
        }
        for (auto& basic : rows) basic.row.remove(art);
        objective.remove(art);
        return success;
    }

    // Undoes a constraint's weight in the objective.
    void removeErrorWeight(Symbol symbol, double weight) {
        if (symbol.kind != Kind::error) return;
        objectiveSettled = false;
        if (const Row* row = basicRow(symbol)) {
            objective.insert(*row, -weight);
        } else {
            objective.insert(symbol, -weight);
        }
    }

    // Takes the constraint out of the tableau; the caller re-optimizes.
    void drop(std::uintptr_t key) {
        auto found = constraints.find(key);
        Tag tag = std::move(found->second);
        constraints.erase(found);
        double weight = weightOf(tag.constraint.priority());
        removeErrorWeight(tag.marker, weight);
        removeErrorWeight(tag.other, weight);
        // A basic marker's row goes with it; otherwise the marker is pivoted in and its row dropped.
        if (!rows.take(tag.marker)) {
            if (auto leaving = markerLeavingRow(tag.marker)) {
                Row row = std::move(*rows.take(leaving->symbol));
                if (leaving->expanded) row = std::move(*leaving->expanded);
                row.solveFor(leaving->symbol, tag.marker);
                substitute(tag.marker, row);
            }
        }
        countUses(tag.constraint.expression(), -1);
    }

    struct Leaving {
        Symbol symbol;
        std::optional<Row> expanded;  // a variable's row, written out to check it
    };

    // The row to pivot the marker into so that dropping it keeps the tableau feasible.
    std::optional<Leaving> markerLeavingRow(Symbol marker) {
        double bestNegative = std::numeric_limits<double>::max();
        double bestPositive = std::numeric_limits<double>::max();
        std::optional<Symbol> negative, positive;
        std::vector<Symbol> variables;
        for (const auto& basic : rows) {
            double coefficient = basic.row.coefficientFor(marker);
            if (coefficient == 0) continue;
            // An equality that this one implied takes its place and becomes a constraint of its own.
            if (basic.symbol.kind == Kind::dummy) return Leaving{basic.symbol, std::nullopt};
            if (basic.symbol.kind == Kind::external) {
                variables.push_back(basic.symbol);
            } else if (coefficient < 0) {
                double ratio = -basic.row.constant / coefficient;
                if (ratio < bestNegative) {
                    bestNegative = ratio;
                    negative = basic.symbol;
                }
            } else {
                double ratio = basic.row.constant / coefficient;
                if (ratio < bestPositive) {
                    bestPositive = ratio;
                    positive = basic.symbol;
                }
            }
        }
        if (negative || positive) return Leaving{negative ? *negative : *positive, std::nullopt};
        // The variables a row names can cancel the marker it holds: only a row that keeps it written out will do.
        for (Symbol variable : variables) {
            Row row = *rows.find(variable);
            expand(row);
            if (!nearZero(row.coefficientFor(marker))) return Leaving{variable, std::move(row)};
        }
        return std::nullopt;
    }

    // Moves every row by the effect of the constraint's constant changing by delta.
    void shiftConstant(const Tag& tag, double delta) {
        double shift = delta / tag.markerCoefficient;
        if (Row* row = basicRow(tag.marker)) {
            row->constant -= shift;
            if (row->constant < 0 && tag.marker.kind != Kind::dummy) infeasible.push_back(tag.marker);
            return;
        }
        for (auto& basic : rows) {
            double coefficient = basic.row.coefficientFor(tag.marker);
            if (coefficient == 0) continue;
            basic.row.constant += coefficient * shift;
            if (basic.row.constant < 0 && basic.symbol.kind != Kind::external && basic.symbol.kind != Kind::dummy) {
                infeasible.push_back(basic.symbol);
            }
        }
    }

    // A required equality that others already implied must keep a zero row; breaks those that no longer do.
    void breakViolatedEqualities() {
        std::vector<std::uintptr_t> broken;
        for (const auto& [key, tag] : constraints) {
            if (tag.marker.kind != Kind::dummy) continue;
            if (const Row* row = basicRow(tag.marker); row && !nearZero(row->constant)) broken.push_back(key);
        }
        for (std::uintptr_t key : broken) {
            reportBroken(constraints.find(key)->second.constraint);
            drop(key);
        }
    }

    void collectInfeasibleRows() {
        for (const auto& basic : rows) {
            if (basic.symbol.kind != Kind::external && basic.symbol.kind != Kind::dummy && basic.row.constant < 0) {
                infeasible.push_back(basic.symbol);
            }
        }
    }
};

Solver::Solver() : impl_(std::make_unique<Impl>()) {}
Solver::~Solver() = default;

bool Solver::addConstraint(const Constraint& constraint) {
    Impl& s = *impl_;
    if (s.constraints.contains(constraint.id())) return true;
    Tag tag{constraint, {}, {}, 1};
    const std::uint32_t firstNew = s.nextId;
    if (!s.addRow(s.createRow(constraint, tag), tag, firstNew)) {
        s.countUses(constraint.expression(), 0);
        s.optimize(s.objective);
        reportBroken(constraint);
        return false;
    }
    s.constraints.emplace(constraint.id(), std::move(tag));
    s.countUses(constraint.expression(), 1);
    s.optimize(s.objective);
    return true;
}

void Solver::removeConstraint(const Constraint& constraint) {
    if (!impl_->constraints.contains(constraint.id())) return;
    impl_->drop(constraint.id());
    impl_->optimize(impl_->objective);
}

bool Solver::hasConstraint(const Constraint& constraint) const { return impl_->constraints.contains(constraint.id()); }

bool Solver::setConstant(const Constraint& constraint, double constant) {
    Impl& s = *impl_;
    Expression& expression = constraint.data_->expression;
    double delta = constant - expression.constant();
    expression.setConstant(constant);
    auto found = s.constraints.find(constraint.id());
    if (found == s.constraints.end() || delta == 0) return true;
    s.shiftConstant(found->second, delta);
    if (found->second.marker.kind == Kind::dummy) {
        s.breakViolatedEqualities();
        if (!s.constraints.contains(constraint.id())) {
            s.dualOptimize();
            return false;
        }
    }
    if (s.dualOptimize()) return true;
    // Back to the last feasible state, then leave this constraint out.
    s.shiftConstant(s.constraints.find(constraint.id())->second, -delta);
    s.collectInfeasibleRows();
    s.dualOptimize();
    reportBroken(constraint);
    s.drop(constraint.id());
    s.optimize(s.objective);
    return false;
}

void Solver::addEditVariable(const Variable& variable, double priority) {
    if (impl_->edits.contains(variable.id())) return;
    Constraint constraint(variable, Relation::equal, Expression(variable.value()), std::min(priority, kRequired - 1));
    addConstraint(constraint);
    impl_->edits.emplace(variable.id(), constraint);
}

void Solver::removeEditVariable(const Variable& variable) {
    auto it = impl_->edits.find(variable.id());
    if (it == impl_->edits.end()) return;
    removeConstraint(it->second);
    impl_->edits.erase(it);
}

bool Solver::hasEditVariable(const Variable& variable) const { return impl_->edits.contains(variable.id()); }

void Solver::suggestValue(const Variable& variable, double value) {
    auto it = impl_->edits.find(variable.id());
    if (it != impl_->edits.end()) setConstant(it->second, -value);
}

void Solver::updateVariables() {
    impl_->evaluate();
    for (auto& [key, entry] : impl_->variables) entry.variable.setValue(impl_->valueOf(entry.symbol));
}

std::size_t Solver::constraintCount() const { return impl_->constraints.size(); }

}  // namespace velk::ui::layout
