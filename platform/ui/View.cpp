/*
 * Implements the view tree. Each view holds its subviews by shared pointer and its superview by a
 * raw back pointer, and stores its geometry as center, bounds and transform, from which frame and
 * all point conversions derive. Changes to geometry, visibility and hierarchy set layout flags
 * that climb toward the root. layoutIfNeeded then runs from the root: it updates constraints
 * bottom-up, lets the root's layout engine solve, and calls layoutSubviews down every flagged
 * branch. Animatable setters report to the current AnimationTransaction before storing a value,
 * and display requests coalesce in the window's needsDisplay_ flag.
 */
#include <velk/ui/View.hpp>

#include <algorithm>
#include <array>

#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/AnimationTransaction.hpp>
#include <velk/ui/Autoresizing.hpp>
#include <velk/ui/GestureRecognizer.hpp>
#include <velk/ui/LayoutEngine.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/InterfaceClass.hpp>
#include <velk/ui/InterfaceConstraints.hpp>

namespace velk::ui {

namespace {
// A layout pass whose layoutSubviews keep invalidating stops after this many rounds.
constexpr int kMaxLayoutRounds = 4;
}  // namespace

View::View() : layer_(std::make_unique<Layer>()) { base::MainThreadChecker::check(); }

View::View(const gfx::Rect& frame) : View() { setFrame(frame); }

// Children and recognizers keep raw back pointers to this view; clearing them keeps any that
// outlive it from pointing at a destroyed view.
View::~View() {
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    for (auto& recognizer : gestureRecognizers_) recognizer->view_ = nullptr;
}

// Works only for a view owned by a shared_ptr; otherwise the weak lock yields null.
std::shared_ptr<View> View::sharedView() const {
    return std::static_pointer_cast<View>(std::const_pointer_cast<base::Object>(weak_from_this().lock()));
}

// --- Geometry

gfx::Rect View::frame() const {
    // Identity case: center (50, 40) and size 20×10 give the frame (40, 35, 20, 10). Otherwise the
    // frame is the bounding box of the bounds rectangle transformed about its center, so a rotated
    // view reports a larger frame.
    const gfx::Size& s = bounds_.size;
    if (transform_.isIdentity()) return {center_.x - s.width / 2, center_.y - s.height / 2, s.width, s.height};
    return transform_.apply(gfx::Rect{-s.width / 2, -s.height / 2, s.width, s.height}).offsetBy(center_.x, center_.y);
}

void View::setFrame(const gfx::Rect& frame) {
    base::MainThreadChecker::check();
    setCenter({frame.x() + frame.width() / 2, frame.y() + frame.height() / 2});
    // Under a transform only the center moves; the bounds size is left alone, because the frame no
    // longer equals it.
    if (transform_.isIdentity()) setBoundsSize(frame.size);
}

void View::setBounds(const gfx::Rect& bounds) {
    if (bounds == bounds_) return;
    willChangeAnimatable(kAnimateBounds);
    gfx::Size old = bounds_.size;
    bounds_ = bounds;
    // A new size lays out this view again, resizes its autoresizing subviews and asks its
    // superview for layout; a change of origin only, as scrolling makes, takes the lighter path
    // for scrolled content.
    if (!(old == bounds.size)) {
        resizeSubviews(old);
        setNeedsLayout();
        if (superview_) superview_->setNeedsLayout();
    } else {
        setNeedsLayoutOfScrolledContent();
    }
}

void View::setBoundsSize(gfx::Size size) { setBounds({bounds_.origin, size}); }

void View::setCenter(gfx::Point center) {
    if (center == center_) return;
    willChangeAnimatable(kAnimateCenter);
    center_ = center;
    if (superview_) superview_->setNeedsLayout();
}

void View::setTransform(const gfx::AffineTransform& transform) {
    if (transform == transform_) return;
    willChangeAnimatable(kAnimateTransform);
    transform_ = transform;
}

gfx::Point View::pointToSuperview(gfx::Point p) const {
    // Measured from the bounds center, because the transform acts about the center: bounds (0, 0,
    // 100, 50), center (200, 100) and point (10, 10) give the offset (-40, -15) and, with
    // identity, the superview point (160, 85).
    gfx::Point rel{p.x - bounds_.x() - bounds_.width() / 2, p.y - bounds_.y() - bounds_.height() / 2};
    gfx::Point t = transform_.apply(rel);
    return {center_.x + t.x, center_.y + t.y};
}

gfx::Point View::pointFromSuperview(gfx::Point p) const {
    // The exact inverse of pointToSuperview: it undoes the center offset, then the transform, then
    // the bounds origin.
    gfx::Point rel = transform_.inverted().apply(gfx::Point{p.x - center_.x, p.y - center_.y});
    return {rel.x + bounds_.x() + bounds_.width() / 2, rel.y + bounds_.y() + bounds_.height() / 2};
}

gfx::Point View::convert(gfx::Point p, const View* to) const {
    // Climbs to the root, giving root coordinates; a null `to` returns those, which are window
    // coordinates when the tree sits in a window.
    for (const View* v = this; v->superview_; v = v->superview_) p = v->pointToSuperview(p);
    return to ? to->convertFrom(p, nullptr) : p;
}

gfx::Point View::convertFrom(gfx::Point p, const View* from) const {
    if (from) p = from->convert(p, nullptr);
    std::vector<const View*> chain;
    // Collected child first, then applied from the view below the root down to this one, the
    // reverse of convert's order.
    for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->pointFromSuperview(p);
    return p;
}

namespace {
gfx::Rect boxOf(const gfx::Rect& r, const std::function<gfx::Point(gfx::Point)>& map) {
    // All four corners are mapped because rotation or skew can send any of them to an extreme; the
    // result is their axis-aligned bounding box.
    gfx::Point c[4] = {map({r.minX(), r.minY()}), map({r.maxX(), r.minY()}), map({r.minX(), r.maxY()}),
                       map({r.maxX(), r.maxY()})};
    double x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const gfx::Point& q : c) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

gfx::Rect View::convert(const gfx::Rect& rect, const View* to) const {
    return boxOf(rect, [&](gfx::Point p) { return convert(p, to); });
}

gfx::Rect View::convertFrom(const gfx::Rect& rect, const View* from) const {
    return boxOf(rect, [&](gfx::Point p) { return convertFrom(p, from); });
}

// --- Hierarchy

std::shared_ptr<View> View::superview() const { return superview_ ? superview_->sharedView() : nullptr; }

Window* View::windowPtr() const {
    const View* v = this;
    while (v->superview_) v = v->superview_;
    // Only a root that is a Window counts; a view in a detached tree has no window.
    return dynamic_cast<Window*>(const_cast<View*>(v));
}

std::shared_ptr<Window> View::window() const {
    Window* w = windowPtr();
    return w ? std::static_pointer_cast<Window>(w->sharedView()) : nullptr;
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    base::MainThreadChecker::check();
    if (!view || isDescendantOf(view.get())) return;  // a view cannot hold itself or an ancestor
    if (view->superview_ == this) {
        auto it = std::find(subviews_.begin(), subviews_.end(), view);
        std::size_t old = it - subviews_.begin();
        subviews_.erase(it);
        // The index counts the list before removal: with [A, B, C], moving A to 3 erases it from
        // 0, lowers the index to 2 and gives [B, C, A]. Reordering sends no move notifications.
        if (index > old) --index;
        subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
        return;
    }
    // Both windows are read before detaching, so a move between two places in the same window
    // sends no window notifications.
    Window* oldWindow = view->windowPtr();
    Window* newWindow = windowPtr();
    bool windowChanges = oldWindow != newWindow;
    view->willMoveToSuperview(this);
    if (windowChanges) view->notifyWillMoveToWindow(newWindow);
    // willMoveToSuperview and the window notice run before this, so they still see the view in its
    // old place.
    if (view->superview_) view->detachFromSuperview();
    subviews_.insert(subviews_.begin() + std::min(index, subviews_.size()), view);
    view->superview_ = this;
    view->didMoveToSuperview();
    if (windowChanges) view->notifyDidMoveToWindow();
    didAddSubview(*view);
    // Marking both the new child and this view also flags the root for a new solve.
    view->setNeedsLayout();
    setNeedsLayout();
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    // An unknown sibling puts the view on top instead.
    if (it == subviews_.end()) return addSubview(std::move(view));
    std::size_t index = it - subviews_.begin() + 1;
    insertSubview(std::move(view), index);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
    auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
    if (it == subviews_.end()) return addSubview(std::move(view));
    insertSubview(std::move(view), it - subviews_.begin());
}

void View::bringSubviewToFront(const View* view) {
    // Goes through the reorder branch of insertSubview, so no move notifications fire.
    if (view && view->superview_ == this) insertSubview(view->sharedView(), subviews_.size());
}

void View::sendSubviewToBack(const View* view) {
    if (view && view->superview_ == this) insertSubview(view->sharedView(), 0);
}

// Requires a superview. The view becomes the root of its own tree, so its next pass has to solve
// again.
void View::detachFromSuperview() {
    View* parent = superview_;
    parent->willRemoveSubview(*this);
    auto& siblings = parent->subviews_;
    siblings.erase(std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; }));
    superview_ = nullptr;
    needsSolve_ = true;  // a tree of its own now
    parent->setNeedsLayout();
}

void View::removeFromSuperview() {
    base::MainThreadChecker::check();
    if (!superview_) return;
    // The parent's list may hold the last owner; this keeps the view alive through detaching and
    // the did-move callbacks.
    auto keepAlive = sharedView();
    Window* oldWindow = windowPtr();
    if (oldWindow) notifyWillMoveToWindow(nullptr);
    willMoveToSuperview(nullptr);
    detachFromSuperview();
    didMoveToSuperview();
    if (oldWindow) notifyDidMoveToWindow();
}

bool View::isDescendantOf(const View* view) const {
    // A view counts as its own descendant, so insertSubview also refuses the view itself.
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

void View::notifyWillMoveToWindow(Window* window) {
    if (Window* current = windowPtr()) {
        // A first responder inside the leaving subtree is cleared directly, without asking it to
        // resign.
        if (auto responder = current->firstResponder(); responder && responder->isDescendantOf(this))
            current->setFirstResponder(nullptr);
        // Each view of the subtree tells the old engine it leaves, parent before children, and
        // only when the window really changes.
        if (window != current) {
            if (auto engine = current->layoutEngine()) engine->viewDidLeaveTree(*this);
        }
    }
    willMoveToWindow(window);
    for (auto sub : subviews_) sub->notifyWillMoveToWindow(window);
}

void View::notifyDidMoveToWindow() {
    didMoveToWindow();
    // A copy, so a didMoveToWindow that edits the hierarchy cannot break the iteration.
    for (auto sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->notifyDidMoveToWindow();
}

void View::willMoveToSuperview(View*) {}
void View::didMoveToSuperview() {}
void View::willMoveToWindow(Window*) {}
void View::didMoveToWindow() {}
void View::didAddSubview(View&) {}
void View::willRemoveSubview(View&) {}

// --- Identity and look

std::shared_ptr<View> View::viewWithTag(int tag) const {
    // Depth-first, this view first, then subviews in order; the first match wins.
    if (tag_ == tag) return sharedView();
    for (const auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

void View::setHidden(bool hidden) {
    base::MainThreadChecker::check();
    if (hidden == hidden_) return;
    hidden_ = hidden;
    setNeedsDisplay();
    // Hiding does not go through willChangeAnimatable; the superview is asked to lay out again.
    if (superview_) superview_->setNeedsLayout();
}

void View::setAlpha(double alpha) {
    // Clamped before the comparison, so 1.5 on a view already at 1 is no change.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha == alpha_) return;
    willChangeAnimatable(kAnimateAlpha);
    alpha_ = alpha;
}

void View::setBackgroundColor(const gfx::Color& color) {
    if (color == backgroundColor_) return;
    willChangeAnimatable(kAnimateBackgroundColor);
    backgroundColor_ = color;
}

gfx::Color View::tintColor() const {
    // The nearest view with its own tint, this one included, decides; with none, the result is the
    // system blue.
    for (const View* v = this; v; v = v->superview_)
        if (v->tintColor_) return *v->tintColor_;
    return gfx::Color::systemBlue();
}

void View::setTintColor(std::optional<gfx::Color> color) {
    tintColor_ = color;
    // Notifies this view and every descendant that inherits the tint, skipping subtrees that set
    // their own.
    std::function<void(View&)> notify = [&](View& v) {
        v.tintColorDidChange();
        for (auto& sub : v.subviews_)
            if (!sub->tintColor_) notify(*sub);
    };
    notify(*this);
}

void View::setContentMode(gfx::ContentMode mode) { contentMode_ = mode; }

// --- Layout

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
    translatesAutoresizingMask_ = translates;
    setNeedsLayout();
}

gfx::Size View::intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }

// The next pass solves only when the engine finds the size changed; the view and its superview lay out again.
void View::invalidateIntrinsicContentSize() {
    // Marks the root with needsSizeCheck_ instead of needsSolve_, so layoutTree solves only if the
    // engine reports a changed size.
    View* root = this;
    while (root->superview_) root = root->superview_;
    if (root->layoutEngine_) root->layoutEngine_->intrinsicContentSizeDidChange(*this);
    root->needsSizeCheck_ = true;
    markForLayout();
    if (superview_) superview_->markForLayout();
}

gfx::Size View::sizeThatFits(gfx::Size) const { return bounds_.size; }

void View::sizeToFit() {
    // The frame origin stays; only the size becomes what sizeThatFits reports, which by default is
    // the current size.
    gfx::Size fit = sizeThatFits(bounds_.size);
    gfx::Rect f = frame();
    setFrame({f.origin, fit});
}

void View::setNeedsLayout() {
    base::MainThreadChecker::check();
    setNeedsDisplay();  // what is laid out anew is drawn anew
    // Unlike markForLayout, this also flags the root's needsSolve_, forcing a full constraint
    // solve on the next pass.
    needsLayout_ = true;
    markAncestorsForLayout();
    View* root = this;
    while (root->superview_) root = root->superview_;
    root->needsSolve_ = true;
}

// Constraints place content in its scroll view's content coordinates, so a new offset leaves them as solved
// (only this view's layoutSubviews runs again) unless it moved a guide below it that follows the window's safe area.
void View::setNeedsLayoutOfScrolledContent() {
    auto engine = layoutEngine();
    if (engine && engine->scrollingMovedGuides(*this)) return setNeedsLayout();
    markForLayout();
}

void View::markForLayout() {
    base::MainThreadChecker::check();
    setNeedsDisplay();
    needsLayout_ = true;
    markAncestorsForLayout();
}

void View::markAncestorsForLayout() {
    // Stops at the first ancestor already marked, since every ancestor above a marked one is
    // marked too; repeated calls cost only the unmarked part of the chain.
    for (View* v = superview_; v && !v->subtreeNeedsLayout_; v = v->superview_) v->subtreeNeedsLayout_ = true;
}

void View::setNeedsUpdateConstraints() {
    needsUpdateConstraints_ = true;
    for (View* v = superview_; v && !v->subtreeNeedsUpdateConstraints_; v = v->superview_)
        v->subtreeNeedsUpdateConstraints_ = true;
    setNeedsLayout();
}

void View::setLayoutEngine(std::shared_ptr<LayoutEngine> engine) {
    layoutEngine_ = std::move(engine);
    setNeedsLayout();
}

std::shared_ptr<LayoutEngine> View::layoutEngine() const {
    // Only the root's engine counts; one set on a view that has a superview goes unused until that
    // view becomes a root.
    const View* root = this;
    while (root->superview_) root = root->superview_;
    return root->layoutEngine_;
}

void View::layoutIfNeeded() {
    base::MainThreadChecker::check();
    View* root = this;
    while (root->superview_) root = root->superview_;
    // Lays out the whole tree from its root, not only this view's branch.
    root->layoutTree();
}

void View::layoutTree() {
    // Held because layoutSubviews or controller hooks may remove this root from its owner.
    auto keepAlive = sharedView();
    // layoutSubviews can flag views again, and each round picks those up; flags left after the
    // last round stay set for the next pass.
    for (int round = 0; round < kMaxLayoutRounds && (needsLayout_ || subtreeNeedsLayout_); ++round) {
        updateConstraintsTree();
        // Created lazily on the first pass; if make() gives null, no solve happens.
        if (!layoutEngine_) layoutEngine_ = LayoutEngine::make();
        if (layoutEngine_ && (needsSolve_ || (needsSizeCheck_ && layoutEngine_->intrinsicContentSizesChanged()))) {
            layoutEngine_->solve(*this);
        }
        needsSolve_ = false;  // the frames the solve itself sets ask for none
        needsSizeCheck_ = false;
        layoutSubtree();
    }
}

void View::updateConstraintsTree() {
    if (!needsUpdateConstraints_ && !subtreeNeedsUpdateConstraints_) return;
    // Cleared before descending, so a child that flags again during the walk sets it anew.
    subtreeNeedsUpdateConstraints_ = false;
    for (auto sub : std::vector<std::shared_ptr<View>>(subviews_)) sub->updateConstraintsTree();
    if (needsUpdateConstraints_) {  // bottom-up, as constraints of a container depend on its content
        needsUpdateConstraints_ = false;
        updateConstraints();
    }
}

void View::layoutSubtree() {
    if (needsLayout_) {
        needsLayout_ = false;
        auto controller = viewController();
        if (controller) controller->viewWillLayoutSubviews();
        layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
    if (!subtreeNeedsLayout_) return;
    // Cleared before the children run, so marks made by their layoutSubviews climb past it again
    // and bring another round in layoutTree.
    subtreeNeedsLayout_ = false;
    for (auto sub : std::vector<std::shared_ptr<View>>(subviews_))
        if (sub->superview_ == this) sub->layoutSubtree();
}

void View::resizeSubviews(gfx::Size old) {
    for (auto& sub : subviews_) {
        unsigned m = sub->autoresizingMask_;
        // Only subviews that have a mask and translate it into constraints are resized, from the
        // old and new bounds size.
        if (m == kAutoresizingNone || !sub->translatesAutoresizingMask_) continue;
        sub->setFrame(autoresizedFrame(sub->frame(), m, old, bounds_.size));
    }
}

gfx::EdgeInsets View::safeAreaInsets() const {
    Window* w = windowPtr();
    // The window itself and views outside a window have no insets.
    if (!w || w == this) return {};
    gfx::EdgeInsets unsafe = w->safeAreaInsets();
    gfx::Rect inWindow = convert(bounds_, nullptr);
    gfx::Rect safe = w->bounds().inset(unsafe);
    // Each edge is how far the view reaches into the window's unsafe margin, never negative: with
    // a 47-point top margin, a view at window y 0 gets 47 on top and one at y 100 gets 0.
    return {std::max(0.0, safe.minY() - inWindow.minY()), std::max(0.0, safe.minX() - inWindow.minX()),
            std::max(0.0, inWindow.maxY() - safe.maxY()), std::max(0.0, inWindow.maxX() - safe.maxX())};
}

void View::setLayoutMargins(const gfx::EdgeInsets& margins) {
    layoutMargins_ = margins;
    setNeedsLayout();
}

// --- Responders

bool View::becomeFirstResponder() {
    Window* w = windowPtr();
    // Fails without a window or when the view declines. An existing first responder has to resign
    // first, and its refusal fails the call.
    if (!w || !canBecomeFirstResponder()) return false;
    auto current = w->firstResponder();
    if (current.get() == this) return true;
    if (current && !current->resignFirstResponder()) return false;
    w->setFirstResponder(this);
    return true;
}

bool View::resignFirstResponder() {
    Window* w = windowPtr();
    // There is nothing to give up when this view is not first responder, so that case succeeds.
    if (!w || w->firstResponder().get() != this) return true;
    if (!canResignFirstResponder()) return false;
    w->setFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const {
    Window* w = windowPtr();
    return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool force) {
    Window* w = windowPtr();
    if (!w) return true;
    auto responder = w->firstResponder();
    if (!responder || !responder->isDescendantOf(this)) return true;
    if (responder->resignFirstResponder()) return true;
    // Without force, a refusal stands; with force, the responder is cleared without its consent.
    if (!force) return false;
    w->setFirstResponder(nullptr);
    return true;
}

std::shared_ptr<base::Object> View::targetForAction(const std::string& selector) const {
    for (const View* v = this; v; v = v->superview_) {
        // At each level the view is asked before its controller, then the walk moves to the
        // superview.
        if (v->respondsTo(selector)) return v->sharedView();
        if (auto controller = v->viewController(); controller && controller->respondsTo(selector)) return controller;
    }
    return nullptr;
}

// --- Touches

std::shared_ptr<View> View::hitTest(gfx::Point point, const Event* event) {
    // Hidden, non-interactive or nearly transparent views and their subtrees are skipped. A point
    // outside the bounds also skips the subviews, so any part of them outside this view cannot be
    // hit.
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    // Last subview first, as it is drawn on top; with no hit among them this view answers.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (auto hit = (*it)->hitTest((*it)->pointFromSuperview(point), event)) return hit;
    }
    return sharedView();
}

bool View::pointInside(gfx::Point point, const Event*) const { return bounds_.contains(point); }

void View::handOver(void (View::*method)(const TouchSet&, const Event&), const TouchSet& touches, const Event& event) {
    // The default touch handlers pass touches up the chain to the superview; at the root they are
    // dropped.
    if (superview_) (superview_->*method)(touches, event);
}

void View::touchesBegan(const TouchSet& t, const Event& e) { handOver(&View::touchesBegan, t, e); }
void View::touchesMoved(const TouchSet& t, const Event& e) { handOver(&View::touchesMoved, t, e); }
void View::touchesEnded(const TouchSet& t, const Event& e) { handOver(&View::touchesEnded, t, e); }
void View::touchesCancelled(const TouchSet& t, const Event& e) { handOver(&View::touchesCancelled, t, e); }

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    // A recognizer moves here from another view; adding one that is already here does nothing.
    if (View* old = recognizer->view_; old && old != this) old->removeGestureRecognizer(recognizer.get());
    if (recognizer->view_ == this) return;
    recognizer->view_ = this;
    gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                           [&](const auto& r) { return r.get() == recognizer; });
    if (it == gestureRecognizers_.end()) return;
    (*it)->view_ = nullptr;
    gestureRecognizers_.erase(it);
}

// --- Drawing

void View::draw(gfx::Canvas&, const gfx::Rect&) const {}

// --- Animation

void View::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
    AnimationTransaction transaction(duration, delay, curve);
    if (animations) animations();
    transaction.commit();
    // The completion is timed, not tied to the animations: it receives true after delay plus
    // duration on the main run loop, with negative values counted as zero.
    if (completion)
        base::RunLoop::main().asyncAfter(std::max(0.0, delay) + std::max(0.0, duration),
                                         [completion = std::move(completion)] { completion(true); });
}

void View::animate(double duration, const std::function<void()>& animations, std::function<void(bool)> completion) {
    animate(duration, 0, AnimationCurve::easeInOut, animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
    // A zero-duration transaction takes the changes made inside.
    AnimationTransaction transaction(0, 0, AnimationCurve::linear);
    if (changes) changes();
    transaction.commit();
}

void View::willChangeAnimatable(unsigned property) {
    // Setters call this before they store the new value, so the current transaction sees the
    // view's state before the change.
    setNeedsDisplay();
    if (auto* transaction = AnimationTransaction::current()) transaction->willChange(*this, property);
}

AnimatableState View::modelState() const { return {center_, bounds_, transform_, alpha_, backgroundColor_}; }

AnimatableState View::presentationState() const {
    AnimatableState state = modelState();
    if (animations_.empty()) return state;
    double now = base::RunLoop::main().clock().now();
    // Finished animations are dropped first. The rest apply in the order added, each replacing
    // only its own properties, so a later one wins where they overlap.
    std::erase_if(animations_, [now](const ViewAnimation& a) { return now >= a.end(); });
    for (const ViewAnimation& a : animations_)
        state = state.replacing(a.from.interpolated(a.to, a.progress(now), a.properties), a.properties);
    return state;
}

bool View::hasAnimations() const {
    if (animations_.empty()) return false;
    double now = base::RunLoop::main().clock().now();
    std::erase_if(animations_, [now](const ViewAnimation& a) { return now >= a.end(); });
    return !animations_.empty();
}

void View::addAnimation(const ViewAnimation& animation) { animations_.push_back(animation); }

void View::removeAllAnimations() { animations_.clear(); }

void View::setNeedsDisplay() {
    Window* window = windowPtr();
    // Only views in a window draw. The window's flag coalesces requests, so only one turn is asked
    // for until the flag is cleared.
    if (!window || window->needsDisplay_) return;
    window->needsDisplay_ = true;
    // A change outside a turn (the host's input) wakes the host's loop for the turn that draws it.
    base::RunLoop::main().requestTurn();
}

void View::describe(InterfaceClass<View>& c) {
    using V = InterfaceValue;
    // Maps interface-file keys to setters. Most go through View's setters, while the layer
    // properties are written straight to the layer, skipping willChangeAnimatable.
    c.property("frame", &View::setFrame);
    c.property("backgroundColor", &View::setBackgroundColor);
    c.property("tintColor", &View::setTintColor);
    c.property("tag", &View::setTag);
    c.property("hidden", &View::setHidden);
    c.property("alpha", &View::setAlpha);
    c.property("clipsToBounds", &View::setClipsToBounds);
    c.property("userInteractionEnabled", &View::setUserInteractionEnabled);
    c.property("accessibilityIdentifier", &View::setAccessibilityIdentifier);
    c.property("accessibilityLabel", &View::setAccessibilityLabel);
    c.property("contentMode", &View::setContentMode);
    c.property("cornerRadius", [](View& v, double radius) { v.layer().cornerRadius = radius; });
    c.property("maskedCorners", [](View& v, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        v.layer().maskedCorners = V::flags(x, ctx, k, {{"topLeft", kMinXMinYCorner}, {"topRight", kMaxXMinYCorner},
                                                      {"bottomLeft", kMinXMaxYCorner}, {"bottomRight", kMaxXMaxYCorner}});
    });
    c.property("borderWidth", [](View& v, double width) { v.layer().borderWidth = width; });
    c.property("borderColor", [](View& v, gfx::Color color) { v.layer().borderColor = color; });
    c.property("shadowColor", [](View& v, gfx::Color color) { v.layer().shadowColor = color; });
    c.property("shadowOpacity", [](View& v, double opacity) { v.layer().shadowOpacity = opacity; });
    c.property("shadowRadius", [](View& v, double radius) { v.layer().shadowRadius = radius; });
    c.property("translatesAutoresizingMaskIntoConstraints", &View::setTranslatesAutoresizingMaskIntoConstraints);
    c.property("autoresizingMask", [](View& v, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        v.setAutoresizingMask(V::flags(x, ctx, k, {{"flexibleLeftMargin", kFlexibleLeftMargin}, {"flexibleWidth", kFlexibleWidth},
                                                   {"flexibleRightMargin", kFlexibleRightMargin}, {"flexibleTopMargin", kFlexibleTopMargin},
                                                   {"flexibleHeight", kFlexibleHeight}, {"flexibleBottomMargin", kFlexibleBottomMargin}}));
    });
    c.property("layoutMargins", &View::setLayoutMargins);
    c.property("insetsLayoutMarginsFromSafeArea", &View::setInsetsLayoutMarginsFromSafeArea);
    c.property("constraints", [](View& v, const base::Value& x, InterfaceContext& ctx, const std::string&) {
        InterfaceConstraints::add(v, x, ctx);
    });
    c.property("contentHuggingPriority", [](View& v, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        for (auto [axis, priority] : InterfaceConstraints::axisPriorities(x, ctx, k)) v.setContentHuggingPriority(priority, axis);
    });
    c.property("contentCompressionResistancePriority", [](View& v, const base::Value& x, InterfaceContext& ctx,
                                                          const std::string& k) {
        for (auto [axis, priority] : InterfaceConstraints::axisPriorities(x, ctx, k))
            v.setContentCompressionResistancePriority(priority, axis);
    });
}

}  // namespace velk::ui
