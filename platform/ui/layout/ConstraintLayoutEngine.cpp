/*
 * Drives an incremental linear constraint solver from a view tree. Each pass prepares and collects
 * the active constraints held below the root, and brings in every view and guide those constraints
 * name, together with that item's ancestors. Entries the pass does not reach are dropped by a
 * generation count, and entries that stay send only changed constants or re-added priorities to
 * the solver. The root, views placed by frame and guides are pinned by held equalities, while
 * other views get intrinsic-size inequalities and take their frames, snapped to pixels, from the
 * solution. After each solve, safe-area and margin guides are placed again from the new frames,
 * and the solve repeats while they move.
 */
#include <velk/ui/layout/ConstraintLayoutEngine.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <velk/ui/Screen.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>
#include <velk/ui/layout/LayoutGuide.hpp>
#include <velk/ui/layout/Solver.hpp>

namespace velk::ui {

namespace {

using layout::Constraint;
using layout::Expression;
using layout::Relation;

// A layout pass that keeps moving the safe area re-solves at most this many times.
constexpr int kMaxSolveRounds = 3;

// Maps the public relation onto the solver's; the trailing return only covers values outside the
// enumeration.
Relation toRelation(LayoutRelation relation) {
    switch (relation) {
    case LayoutRelation::lessThanOrEqual: return Relation::lessOrEqual;
    case LayoutRelation::equal: return Relation::equal;
    case LayoutRelation::greaterThanOrEqual: return Relation::greaterOrEqual;
    }
    return Relation::equal;
}

// Builds each attribute from the item's left, top, width and height. Right and bottom are origin
// plus size, and centres are origin plus half the size, so left 10 and width 40 give centerX 30.
// Leading and trailing read exactly as left and right.
Expression attributeExpression(const LayoutItem::Variables& v, LayoutAttribute attribute) {
    switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::leading: return v.left;
    case LayoutAttribute::right:
    case LayoutAttribute::trailing: return Expression(v.left) + v.width;
    case LayoutAttribute::top: return v.top;
    case LayoutAttribute::bottom: return Expression(v.top) + v.height;
    case LayoutAttribute::width: return v.width;
    case LayoutAttribute::height: return v.height;
    case LayoutAttribute::centerX: return Expression(v.left) + Expression(v.width, 0.5);
    case LayoutAttribute::centerY: return Expression(v.top) + Expression(v.height, 0.5);
    }
    return {};
}

// The describers below hold the reference rather than the item, so a description asked for after
// the item is gone reads "<gone>".
std::string describeItem(const LayoutItemReference& reference) {
    return reference.item ? reference.item->layoutDescription() : std::string("<gone>");
}

// A constraint the engine keeps for itself (frames, intrinsic sizes, guides), changed in place.
struct Held {
    std::optional<Constraint> constraint;
    double value = 0;
    double priority = 0;
};

// Indexes into ItemEntry::placement.
enum Edge { kLeft, kTop, kWidth, kHeight };

// State kept across passes for one view or one guide; view is set for a view's entry and guide for
// a guide's.
struct ItemEntry {
    std::shared_ptr<LayoutItemReference> reference;
    View* view = nullptr;
    LayoutGuide* guide = nullptr;
    // Generation of the last pass that reached this entry; entries are created only after run has
    // incremented generation, so a fresh entry stays unseen until marked.
    unsigned seen = 0;
    // Starts true so the first holdContentSize reads the view's intrinsic size.
    bool intrinsicDirty = true;
    bool contentHeld = false;  // its intrinsic size takes part in the solve
    gfx::Size intrinsic;
    gfx::EdgeInsets insets;         // a guide's, as last placed
    std::array<Held, 4> placement;  // by frame, as the root, or as a guide inside its owner
    // Index axis * 2 holds hugging and axis * 2 + 1 compression resistance, so 0 and 1 serve
    // width, 2 and 3 height.
    std::array<Held, 4> content;    // hugging and compression resistance, width then height
    gfx::Rect solved;               // in the root's space, rounded to pixels
};

struct ConstraintEntry {
    std::shared_ptr<LayoutConstraint> constraint;
    std::optional<Constraint> solverConstraint;
    double constant = 0;
    double priority = 0;
    // A constraint whose seen lags the pass generation was not collected and leaves the solver in
    // dropUnseen.
    unsigned seen = 0;

    // The solver lacks it, or holds it at a priority it no longer has (a priority cannot be changed in place).
    bool needsAdding() const { return !solverConstraint || priority != constraint->priority(); }
};

// Set only on the engine made by fittingSize: the root is pulled towards target at these two
// priorities instead of being held to its bounds.
struct Fitting {
    gfx::Size target;
    double horizontal;
    double vertical;
};

}  // namespace

// Keyed by reference and constraint address, this records what the engine has put into the solver,
// so a later pass sends only differences.
struct ConstraintLayoutEngine::Impl {
    layout::Solver solver;
    std::unordered_map<const LayoutItemReference*, ItemEntry> items;
    std::unordered_map<const LayoutConstraint*, ConstraintEntry> constraints;
    std::vector<ConstraintEntry*> collected;  // this pass's constraints in tree order
    std::vector<ItemEntry*> included;         // and items in the order they joined
    std::unordered_map<const View*, std::uint32_t> positions;  // this pass's views in tree order
    // This pass's guides whose insets follow the window, kept by reference as their owners may go.
    std::vector<std::shared_ptr<LayoutItemReference>> insetGuides;
    std::vector<ItemEntry*> resized;  // entries whose intrinsic size was invalidated since the last solve
    gfx::Size rootSize;                // the root's size at the last solve
    bool rootResized = false;          // since the solve before this one
    bool placementChanged = false;     // a frame or size the engine holds moved in this solve
    // Incremented once per run; an entry whose seen equals it was reached in the current pass.
    unsigned generation = 0;
    View* root = nullptr;
    std::optional<Fitting> fitting;

    // Keeps held as one solver constraint, expression (relation) value, at the given priority. A
    // changed priority means removing and adding again, while a changed value alone goes through
    // setConstant. placementChanged records that something the engine pins moved, which
    // updateConstraint reads to retry constraints the solver left out.
    void hold(Held& held, const Expression& expression, Relation relation, double value, double priority,
              std::function<std::string()> describe) {
        // A required one the solver left out as unsatisfiable (a window with no room for it) comes back with a new
        // value or a new size of the root, as it may hold then; setting the value alone would not reach the solver.
        const bool leftOut =
            held.constraint && (held.value != value || rootResized) && !solver.hasConstraint(*held.constraint);
        // Release resets held.constraint, so the branch below adds it afresh with the new priority
        // and value.
        if (held.constraint && (held.priority != priority || leftOut)) release(held);
        if (!held.constraint || held.value != value) placementChanged = true;
        if (!held.constraint) {
            Constraint constraint(expression, relation, Expression(value), priority);
            constraint.setDescriber(std::move(describe));
            solver.addConstraint(constraint);
            held = {constraint, value, priority};
        } else if (held.value != value) {
            // Passed negated, the value standing on the right-hand side of the relation.
            solver.setConstant(*held.constraint, -value);
            held.value = value;
        }
    }

    void release(Held& held) {
        if (held.constraint) solver.removeConstraint(*held.constraint);
        held.constraint.reset();
    }

    // Keyed by the raw reference pointer; the shared reference stored in the entry keeps that
    // object, and so the key's address, alive as long as the entry exists.
    ItemEntry& entryFor(const LayoutItem& item) {
        auto [it, inserted] = items.try_emplace(item.layoutReference().get());
        if (inserted) it->second.reference = item.layoutReference();
        return it->second;
    }

    // A view takes part together with every ancestor up to the root, so frames can be made relative.
    void includeView(View& view) {
        // Stops at the root, or at the first entry already seen this pass, whose ancestors then
        // came in earlier; each view thus enters included at most once per pass.
        for (View* v = &view; v; v = v == root ? nullptr : v->superviewPtr()) {
            ItemEntry& entry = entryFor(*v);
            if (entry.seen == generation) return;
            entry.seen = generation;
            entry.view = v;
            included.push_back(&entry);
        }
    }

    void includeItem(LayoutItem& item) {
        // A guide joins as its own entry and then brings in its owning view's chain; any other
        // item takes part through its owner view.
        if (LayoutGuide* guide = item.asLayoutGuide()) {
            ItemEntry& entry = entryFor(item);
            if (entry.seen != generation) included.push_back(&entry);
            entry.seen = generation;
            entry.guide = guide;
            includeView(*guide->owningView());
        } else {
            includeView(*item.layoutOwnerView());
        }
    }

    // Between a scroll view and what it contains, the scroll view's edges stand for its content
    // (its width and height stay its own, so content can be sized to the scroll view).
    static LayoutItem* resolve(LayoutItem* item, LayoutAttribute attribute, LayoutItem* other) {
        // Only the edges (left, right, top, bottom, leading, trailing) are redirected, never
        // centres or dimensions.
        bool edge = attribute != LayoutAttribute::width && attribute != LayoutAttribute::height &&
                    attribute != LayoutAttribute::centerX && attribute != LayoutAttribute::centerY;
        LayoutItem* content = item->edgesForDescendants();
        // Items without edges for descendants, a constraint with no other item, or a non-edge
        // attribute keep the item itself.
        if (!content || !other || !edge) return item;
        View* otherView = other->layoutOwnerView();
        View* view = item->layoutOwnerView();
        // Redirects only when the other view lies strictly below this one; a constraint to a
        // sibling or an ancestor still pins the scroll view's own edges.
        return otherView != view && otherView->isDescendantOf(view) ? content : item;
    }

    static bool usable(const LayoutConstraint& constraint, const View& owner) {
        LayoutItem* first = constraint.firstItem();
        // A held constraint counts only while its first item, and its second when it has a second
        // anchor, belongs to a view in the holder's subtree; a second anchor whose item is gone
        // makes it unusable.
        if (!first || !first->layoutOwnerView() || !first->layoutOwnerView()->isDescendantOf(&owner)) return false;
        if (!constraint.secondAnchor()) return true;
        LayoutItem* second = constraint.secondItem();
        return second && second->layoutOwnerView() && second->layoutOwnerView()->isDescendantOf(&owner);
    }

    static void prepare(View& view) {
        view.prepareConstraintsForLayout();
        // Iterates a copy of the subview list, so changes that prepareConstraintsForLayout makes
        // to it do not disturb the loop.
        for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) prepare(*sub);
    }

    void collect(View& view) {
        // Numbers views in pre-order: a view before its subviews, and subviews in list order.
        positions.emplace(&view, static_cast<std::uint32_t>(positions.size()));
        // A copy, as deactivating a constraint below may change the list being walked.
        for (const auto& constraint : std::vector<std::shared_ptr<LayoutConstraint>>(view.constraints())) {
            // Views that left the holder's subtree take their constraints with them.
            if (!usable(*constraint, view)) {
                constraint->setActive(false);
                continue;
            }
            // operator[] creates the entry the first time a constraint appears; its
            // solverConstraint stays empty until updateConstraint adds it.
            ConstraintEntry& entry = constraints[constraint.get()];
            entry.constraint = constraint;
            entry.seen = generation;
            collected.push_back(&entry);
            LayoutItem* first = constraint->firstItem();
            LayoutItem* second = constraint->secondItem();
            // The resolved items are the ones that join, so a scroll view's content guide takes
            // its place when the constraint reaches into its content.
            includeItem(*resolve(first, constraint->firstAttribute(), second));
            if (second) includeItem(*resolve(second, constraint->secondAnchor()->attribute(), first));
        }
        for (const auto& sub : view.subviews()) collect(*sub);
    }

    // A constraint joins once the later of its views in tree order is reached: it then usually brings in a
    // variable no row holds yet (a view's size after what lies inside it), which keeps the solver's rows short.
    void orderCollected() {
        // A pass that adds no constraint (a constant changed, say) needs no order.
        const bool adding = std::any_of(collected.begin(), collected.end(),
                                        [](const ConstraintEntry* entry) { return entry->needsAdding(); });
        if (!adding) return;
        std::vector<std::pair<std::uint32_t, ConstraintEntry*>> keyed;
        keyed.reserve(collected.size());
        for (ConstraintEntry* entry : collected) {
            const LayoutConstraint& constraint = *entry->constraint;
            // The key is the later pre-order position of the constraint's one or two views.
            std::uint32_t position = positions.at(constraint.firstItem()->layoutOwnerView());
            if (LayoutItem* second = constraint.secondItem()) {
                position = std::max(position, positions.at(second->layoutOwnerView()));
            }
            keyed.emplace_back(position, entry);
        }
        // Stable, so constraints with equal keys keep their collection order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < keyed.size(); ++i) collected[i] = keyed[i].second;
    }

    // Removes from the solver, then forgets, every item and constraint the current pass did not
    // reach; erase returns the next iterator, which keeps each loop valid.
    void dropUnseen() {
        for (auto it = items.begin(); it != items.end();) {
            if (it->second.seen == generation) {
                ++it;
                continue;
            }
            for (Held& held : it->second.placement) release(held);
            for (Held& held : it->second.content) release(held);
            it = items.erase(it);
        }
        for (auto it = constraints.begin(); it != constraints.end();) {
            if (it->second.seen == generation) {
                ++it;
                continue;
            }
            if (it->second.solverConstraint) solver.removeConstraint(*it->second.solverConstraint);
            it = constraints.erase(it);
        }
    }

    // Pins an item's origin, relative to parent's origin when parent is given, and its size to
    // rect. The origin is always required, while width and height take the priorities passed,
    // which lets a fitting root yield to its content.
    void place(ItemEntry& entry, const LayoutItem::Variables& own, const LayoutItem::Variables* parent,
               const gfx::Rect& rect, double widthPriority, double heightPriority, const LayoutItem& item) {
        auto describe = [&item](const char* what) {
            return [reference = item.layoutReference(), what] { return describeItem(*reference) + "." + what; };
        };
        // For a frame-placed view, its left minus its superview's left equals frame.x, matching a
        // frame given in the superview's space.
        Expression left = parent ? Expression(own.left) - parent->left : Expression(own.left);
        Expression top = parent ? Expression(own.top) - parent->top : Expression(own.top);
        hold(entry.placement[kLeft], left, Relation::equal, rect.x(), kLayoutPriorityRequired, describe("left (placed)"));
        hold(entry.placement[kTop], top, Relation::equal, rect.y(), kLayoutPriorityRequired, describe("top (placed)"));
        hold(entry.placement[kWidth], own.width, Relation::equal, rect.width(), widthPriority, describe("width (placed)"));
        hold(entry.placement[kHeight], own.height, Relation::equal, rect.height(), heightPriority,
             describe("height (placed)"));
    }

    // A negative intrinsic dimension means none on that axis, and both of its inequalities are
    // released. Otherwise hugging holds dimension <= size and compression resistance holds
    // dimension >= size, each at its own priority. For an intrinsic width of 80, the width is
    // pulled to 80 from both sides, each pull as strong as its priority.
    void holdContentSize(ItemEntry& entry, View& view) {
        // The size is read again only after an invalidation; otherwise the cached one is reused.
        if (entry.intrinsicDirty) {
            entry.intrinsic = view.intrinsicContentSize();
            entry.intrinsicDirty = false;
        }
        entry.contentHeld = true;
        const LayoutItem::Variables& v = view.layoutVariables();
        const double sizes[] = {entry.intrinsic.width, entry.intrinsic.height};
        const layout::Variable* dimensions[] = {&v.width, &v.height};
        for (int axis = 0; axis < 2; ++axis) {
            Held& hugging = entry.content[axis * 2];
            Held& compression = entry.content[axis * 2 + 1];
            if (sizes[axis] < 0) {
                release(hugging);
                release(compression);
                continue;
            }
            LayoutAxis layoutAxis = axis == 0 ? LayoutAxis::horizontal : LayoutAxis::vertical;
            auto describe = [reference = view.layoutReference(), axis] {
                return describeItem(*reference) + (axis == 0 ? ".width (content)" : ".height (content)");
            };
            hold(hugging, *dimensions[axis], Relation::lessOrEqual, sizes[axis], view.contentHuggingPriority(layoutAxis),
                 describe);
            hold(compression, *dimensions[axis], Relation::greaterOrEqual, sizes[axis],
                 view.contentCompressionResistancePriority(layoutAxis), describe);
        }
    }

    void releaseContentSize(ItemEntry& entry) {
        for (Held& held : entry.content) release(held);
        entry.contentHeld = false;
    }

    // The root is pinned at the origin with its bounds size, or with the fitting target. A
    // frame-placed view is pinned to its frame. Any other view keeps only its content size, with
    // all placement released so the solver decides its frame.
    void updateView(ItemEntry& entry) {
        View& view = *entry.view;
        const LayoutItem::Variables& own = view.layoutVariables();
        if (&view == root) {
            if (fitting) {
                place(entry, own, nullptr, {{0, 0}, fitting->target}, fitting->horizontal, fitting->vertical, view);
                // Only a fitting root also hugs its content, so its size can come from its
                // subtree; a root held to its bounds drops those inequalities.
                holdContentSize(entry, view);
            } else {
                place(entry, own, nullptr, {{0, 0}, view.bounds().size}, kLayoutPriorityRequired,
                      kLayoutPriorityRequired, view);
                releaseContentSize(entry);
            }
        } else if (view.translatesAutoresizingMaskIntoConstraints()) {
            place(entry, own, &view.superviewPtr()->layoutVariables(), view.frame(), kLayoutPriorityRequired,
                  kLayoutPriorityRequired, view);
            releaseContentSize(entry);
        } else {
            // Releasing covers a view that has switched away from frame placement since the last
            // pass.
            for (Held& held : entry.placement) release(held);
            holdContentSize(entry, view);
        }
    }

    // True when the guide moved inside its owner.
    bool updateGuide(ItemEntry& entry) {
        // A scroll content guide pins only its origin to the owner's, leaving width and height to
        // the constraints on it, which applyFrames turns into the content size. Other guides sit
        // inside the owner by their insets: for insets of 10 left and 20 right, left is the
        // owner's left + 10 and width is the owner's width - 30.
        LayoutGuide& guide = *entry.guide;
        View& owner = *guide.owningView();
        const LayoutItem::Variables& own = guide.layoutVariables();
        const LayoutItem::Variables& parent = owner.layoutVariables();
        auto describe = [&guide](const char* what) {
            return [reference = guide.layoutReference(), what] { return describeItem(*reference) + "." + what; };
        };
        // Held values before this update; comparing them afterwards tells whether the guide moved.
        double before[] = {entry.placement[kLeft].value, entry.placement[kTop].value, entry.placement[kWidth].value,
                           entry.placement[kHeight].value};
        if (guide.kind() == LayoutGuide::Kind::scrollContent) {
            hold(entry.placement[kLeft], Expression(own.left) - parent.left, Relation::equal, 0, kLayoutPriorityRequired,
                 describe("left"));
            hold(entry.placement[kTop], Expression(own.top) - parent.top, Relation::equal, 0, kLayoutPriorityRequired,
                 describe("top"));
            return false;
        }
        gfx::EdgeInsets insets = guide.insets();
        // Recorded for scrollingMovedGuides, which compares the guide's current insets against it.
        entry.insets = insets;
        hold(entry.placement[kLeft], Expression(own.left) - parent.left, Relation::equal, insets.left,
             kLayoutPriorityRequired, describe("left"));
        hold(entry.placement[kTop], Expression(own.top) - parent.top, Relation::equal, insets.top,
             kLayoutPriorityRequired, describe("top"));
        hold(entry.placement[kWidth], Expression(own.width) - parent.width, Relation::equal,
             -(insets.left + insets.right), kLayoutPriorityRequired, describe("width"));
        hold(entry.placement[kHeight], Expression(own.height) - parent.height, Relation::equal,
             -(insets.top + insets.bottom), kLayoutPriorityRequired, describe("height"));
        return before[0] != entry.placement[kLeft].value || before[1] != entry.placement[kTop].value ||
               before[2] != entry.placement[kWidth].value || before[3] != entry.placement[kHeight].value;
    }

    // Adds the constraint when the solver lacks it or its priority changed. It retries one the
    // solver left out once something that might let it fit has changed; otherwise it passes on
    // only a changed constant.
    void updateConstraint(ConstraintEntry& entry) {
        const LayoutConstraint& constraint = *entry.constraint;
        // One left out as unsatisfiable is added again with a new constant, or once frames or sizes moved.
        const bool leftOut = entry.solverConstraint &&
                             (entry.constant != constraint.constant() || rootResized || placementChanged) &&
                             !solver.hasConstraint(*entry.solverConstraint);
        if (entry.needsAdding() || leftOut) {
            if (entry.solverConstraint) {
                solver.removeConstraint(*entry.solverConstraint);
                entry.solverConstraint.reset();
            }
            LayoutItem* first = constraint.firstItem();
            LayoutItem* second = constraint.secondItem();
            Expression lhs = attributeExpression(resolve(first, constraint.firstAttribute(), second)->layoutVariables(),
                                                 constraint.firstAttribute());
            // The right side is constant + multiplier * second attribute: a.left == b.right * 1 +
            // 8 becomes a.left == b.left + b.width + 8.
            Expression rhs(constraint.constant());
            if (second) {
                LayoutAttribute attribute = constraint.secondAnchor()->attribute();
                rhs.add(attributeExpression(resolve(second, attribute, first)->layoutVariables(), attribute),
                        constraint.multiplier());
            }
            Constraint solverConstraint(lhs, toRelation(constraint.relation()), rhs, constraint.priority());
            // The describer holds the shared constraint, so its text stays available for as long
            // as the solver keeps the describer.
            solverConstraint.setDescriber([held = entry.constraint] { return held->description(); });
            solver.addConstraint(solverConstraint);
            entry.solverConstraint = solverConstraint;
            entry.constant = constraint.constant();
            entry.priority = constraint.priority();
        } else if (entry.constant != constraint.constant()) {
            solver.setConstant(*entry.solverConstraint, -constraint.constant());
            entry.constant = constraint.constant();
        }
    }

    // Snaps edges, not sizes, to the pixel grid. At scale 2, left 0.3 becomes 0.5 and, with width
    // 1.0, right 1.3 becomes 1.5, giving width 1.0. Views that share an edge in the solution
    // therefore share the snapped edge.
    static gfx::Rect rounded(const LayoutItem::Variables& v, double scale) {
        auto snap = [scale](double value) { return std::round(value * scale) / scale; };
        double left = snap(v.left.value()), top = snap(v.top.value());
        return {left, top, snap(v.left.value() + v.width.value()) - left, snap(v.top.value() + v.height.value()) - top};
    }

    // The first loop stores every view's snapped rect in root space; the second needs all of them
    // to make frames relative to each superview's snapped rect. Only solver-placed views get
    // frames, while the root and frame-placed views keep theirs.
    void applyFrames() {
        double scale = Screen::main().scale();
        for (auto& [key, entry] : items) {
            if (entry.view) entry.solved = rounded(entry.view->layoutVariables(), scale);
        }
        for (auto& [key, entry] : items) {
            if (entry.view && entry.view != root && !entry.view->translatesAutoresizingMaskIntoConstraints()) {
                // The superview always has an entry, as includeView brought each view's ancestors
                // in with it.
                const gfx::Rect& parent = items.at(entry.view->superviewPtr()->layoutReference().get()).solved;
                gfx::Rect frame = entry.solved.offsetBy(-parent.x(), -parent.y());
                if (!(entry.view->frame() == frame)) entry.view->setFrame(frame);
            }
            // A scroll content guide's solved width and height, snapped to pixels, become its
            // scroll view's content size.
            if (entry.guide && entry.guide->kind() == LayoutGuide::Kind::scrollContent) {
                const LayoutItem::Variables& v = entry.guide->layoutVariables();
                auto* scroll = static_cast<ScrollView*>(entry.guide->owningView());
                scroll->setContentSize({std::round(v.width.value() * scale) / scale,
                                        std::round(v.height.value() * scale) / scale});
            }
        }
    }

    // Reads the sizes invalidated since the last solve; true when one differs from what the solver holds.
    bool intrinsicSizesChanged() {
        bool changed = false;
        for (ItemEntry* entry : resized) {
            // Skips views not sized by content, entries already read again (one pushed twice) and
            // views that are gone. If a solve comes first, run clears this list, but the entries
            // stay dirty and holdContentSize reads them then.
            if (!entry->contentHeld || !entry->intrinsicDirty || !entry->reference->item) continue;
            const gfx::Size size = entry->view->intrinsicContentSize();
            entry->intrinsicDirty = false;
            // This only reports; the stored size reaches the solver through holdContentSize on the
            // next pass.
            if (!(size == entry->intrinsic)) changed = true;
            entry->intrinsic = size;
        }
        resized.clear();
        return changed;
    }

    void run(View& tree) {
        // A fitting pass never counts as a resize and leaves rootSize alone; otherwise a new root
        // or a new bounds size lets left-out required constraints be retried.
        rootResized = !fitting && (root != &tree || !(tree.bounds().size == rootSize));
        if (!fitting) rootSize = tree.bounds().size;
        placementChanged = false;
        root = &tree;
        ++generation;
        // Invalidations from before this pass are picked up through intrinsicDirty when
        // holdContentSize runs below.
        resized.clear();
        prepare(tree);
        collected.clear();
        included.clear();
        positions.clear();
        // The root enters first, so its chain ends every later includeView walk.
        includeView(tree);
        collect(tree);
        orderCollected();
        // Runs after collect has marked what this pass reached, and before any update, so removed
        // constraints leave the solver before new ones are added.
        dropUnseen();
        for (ItemEntry* entry : included) {
            if (entry->view) updateView(*entry);
        }
        insetGuides.clear();
        for (ItemEntry* entry : included) {
            if (!entry->guide) continue;
            // The result is ignored here, as the first solve follows regardless.
            updateGuide(*entry);
            const LayoutGuide::Kind kind = entry->guide->kind();
            if (kind == LayoutGuide::Kind::safeArea || kind == LayoutGuide::Kind::layoutMargins) {
                insetGuides.push_back(entry->guide->layoutReference());
            }
        }
        // Runs in tree order whenever orderCollected sorted the list because something is being
        // added.
        for (ConstraintEntry* entry : collected) updateConstraint(*entry);
        // Each round solves, writes frames and places the guides again; after kMaxSolveRounds
        // solves the pass ends even if guides still move.
        for (int round = 0; round < kMaxSolveRounds; ++round) {
            solver.updateVariables();
            // A fitting pass touches no frames or guides; its result is read from the root's
            // variables.
            if (fitting) return;
            applyFrames();
            // Safe areas and margins follow the frames just set; another round when they moved.
            bool moved = false;
            for (auto& [key, entry] : items) {
                if (entry.guide && updateGuide(entry)) moved = true;
            }
            if (!moved) return;
        }
    }
};

ConstraintLayoutEngine::ConstraintLayoutEngine() : impl_(std::make_unique<Impl>()) {}
ConstraintLayoutEngine::~ConstraintLayoutEngine() = default;

void ConstraintLayoutEngine::solve(View& root) { impl_->run(root); }

// Views the last pass did not reach are ignored; an entry created later starts dirty anyway.
// Pointers into the map stay valid until dropUnseen erases entries, and run clears resized before
// that.
void ConstraintLayoutEngine::intrinsicContentSizeDidChange(View& view) {
    auto it = impl_->items.find(view.layoutReference().get());
    if (it == impl_->items.end()) return;
    it->second.intrinsicDirty = true;
    impl_->resized.push_back(&it->second);
}

bool ConstraintLayoutEngine::intrinsicContentSizesChanged() { return impl_->intrinsicSizesChanged(); }

// True when a safe-area or margin guide owned strictly inside the scrolled view has lost its entry
// or now reports insets other than those last placed; a guide whose item is gone never counts.
bool ConstraintLayoutEngine::scrollingMovedGuides(const View& scrolled) const {
    const auto& guides = impl_->insetGuides;
    return std::any_of(guides.begin(), guides.end(), [&](const auto& guide) {
        const View* owner = guide->item ? guide->item->layoutOwnerView() : nullptr;
        if (!owner || owner == &scrolled || !owner->isDescendantOf(&scrolled)) return false;
        auto it = impl_->items.find(guide.get());
        return it == impl_->items.end() || !(guide->item->asLayoutGuide()->insets() == it->second.insets);
    });
}

gfx::Size ConstraintLayoutEngine::fittingSize(View& view, gfx::Size target, double horizontalPriority,
                                              double verticalPriority) {
    // A fresh engine builds its solver from nothing for this one call and is discarded afterwards.
    ConstraintLayoutEngine engine;
    engine.impl_->fitting = Fitting{target, horizontalPriority, verticalPriority};
    engine.impl_->run(view);
    const LayoutItem::Variables& v = view.layoutVariables();
    double scale = Screen::main().scale();
    // Rounds up to the pixel grid after subtracting 1e-6 to absorb floating-point error: at scale
    // 2, a width of 50.0000001 gives ceil(99.9999992) / 2 = 50 rather than 50.5.
    return {std::ceil(v.width.value() * scale - 1e-6) / scale, std::ceil(v.height.value() * scale - 1e-6) / scale};
}

}  // namespace velk::ui
