/*
 * Records view changes made while a transaction is innermost, then turns them into view
 * animations. Only the innermost open transaction, held in one static pointer, records anything.
 * willChange snapshots a view's presentation state the first time the view changes, and after that
 * only adds more property bits. commit compares each snapshot with the view's model state and
 * gives the view an animation for the properties that actually differ.
 */
#include <velk/ui/AnimationTransaction.hpp>

#include <velk/base/RunLoop.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

namespace {
// The single static pointer to the innermost open transaction. Each transaction keeps the one it
// replaced in outer_.
AnimationTransaction*& innermost() {
    static AnimationTransaction* transaction = nullptr;
    return transaction;
}
}  // namespace

AnimationTransaction::AnimationTransaction(double duration, double delay, AnimationCurve curve)
    : duration_(duration), delay_(delay), curve_(curve), outer_(innermost()) {
    innermost() = this;
}

AnimationTransaction::~AnimationTransaction() {
    // commit has already restored the outer pointer, so only a transaction that was never
    // committed does it here.
    if (open_) innermost() = outer_;
}

AnimationTransaction* AnimationTransaction::current() { return innermost(); }

void AnimationTransaction::willChange(View& view, unsigned property) {
    if (!open_ || duration_ <= 0) return;
    for (Entry& e : entries_) {
        // Matching by address keeps the first snapshot, taken before any change in this
        // transaction, as the starting point.
        if (e.key == &view) {
            e.properties |= property;
            return;
        }
    }
    auto shared = view.sharedView();
    if (!shared) return;  // a view still being built has nothing on screen to animate from
    entries_.push_back({shared, &view, property, view.presentationState()});
}

void AnimationTransaction::commit() {
    if (!open_) return;
    open_ = false;
    innermost() = outer_;
    // With a delay of 0.5, every recorded animation starts half a second after commit, all sharing
    // the same start time.
    double start = base::RunLoop::main().clock().now() + delay_;
    for (Entry& e : entries_) {
        auto view = e.view.lock();
        if (!view) continue;
        AnimatableState to = view->modelState();
        // A property changed and then set back to its old value yields no bit here, so no
        // animation is added.
        unsigned changed = e.from.differences(to, e.properties);
        if (changed) view->addAnimation({changed, e.from, to, start, duration_, curve_});
    }
}

}  // namespace velk::ui
