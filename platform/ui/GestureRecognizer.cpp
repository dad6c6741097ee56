/*
 * Holds a recogniser's targets and handlers, routes each touch phase to the matching virtual call,
 * and moves the recogniser between states, notifying targets and handlers on every state except
 * failed. The window feeds touches through handle(); subclasses choose when to call setState();
 * reset() readies the recogniser for the next sequence.
 */
#include <velk/ui/GestureRecognizer.hpp>

#include <velk/ui/Touch.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

GestureRecognizer::GestureRecognizer(const std::shared_ptr<base::Object>& target, std::string selector) {
    addTarget(target, std::move(selector));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(const std::shared_ptr<base::Object>& target, std::string selector) {
    targets_.push_back({target, std::move(selector)});
}

void GestureRecognizer::addHandler(Handler handler) { handlers_.push_back(std::move(handler)); }

gfx::Point GestureRecognizer::locationIn(const View* view) const {
    return view ? view->convertFromWindow(lastLocation_) : lastLocation_;
}

void GestureRecognizer::handle(const Touch& touch) {
    // Stored before dispatch, so locationIn() reports this touch while targets and handlers run.
    lastLocation_ = touch.locationInWindow();
    switch (touch.phase()) {
        case TouchPhase::began: touchesBegan(touch); break;
        case TouchPhase::moved:
        // A stationary touch is treated as a move.
        case TouchPhase::stationary: touchesMoved(touch); break;
        case TouchPhase::ended: touchesEnded(touch); break;
        case TouchPhase::cancelled: touchesCancelled(touch); break;
    }
}

void GestureRecognizer::touchesCancelled(const Touch&) {
    // A gesture in progress is cancelled and one not yet begun fails; an ended, failed or
    // cancelled state stays as it is.
    if (state_ == State::began || state_ == State::changed) setState(State::cancelled);
    else if (state_ == State::possible) setState(State::failed);
}

void GestureRecognizer::reset() {
    state_ = State::possible;
    recognized_ = false;
}

void GestureRecognizer::setState(State state) {
    bool leavingPossible = state_ == State::possible && state != State::failed;
    // shouldBegin is asked only when leaving possible for a state other than failed; a false
    // answer turns the move into failed, which notifies no one.
    if (leavingPossible && shouldBegin && !shouldBegin(*this)) state = State::failed;
    state_ = state;
    if (state == State::failed) return;
    // Stays set through later states until reset(), so hasRecognized() holds for a discrete
    // gesture that goes straight to ended.
    if (state == State::ended || state == State::began) recognized_ = true;
    // shared_from_this() requires the recogniser to be owned by a shared_ptr.
    auto self = shared_from_this();
    // Both loops run over copies, so a target or handler that adds more during the call cannot
    // disturb the iteration; destroyed targets are skipped.
    for (const Target& t : std::vector<Target>(targets_))
        if (auto target = t.object.lock()) target->perform(t.selector, self);
    for (const Handler& h : std::vector<Handler>(handlers_)) h(*this);
}

void GestureRecognizer::describe(InterfaceClass<GestureRecognizer>& c) {
    c.property("enabled", &GestureRecognizer::setEnabled);
    c.property("cancelsTouchesInView", &GestureRecognizer::setCancelsTouchesInView);
}

}  // namespace velk::ui
