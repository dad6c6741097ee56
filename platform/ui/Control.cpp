/*
 * Keeps target-action entries of three kinds: weakly held objects, responder-chain entries (a null
 * target) and closures. sendActions dispatches every entry whose event mask intersects the events
 * sent. Touch callbacks turn one touch into highlight changes, tracking hook calls and control
 * events. setEnabled, setSelected and setHighlighted call stateDidChange only on a real change,
 * for subclasses to update their looks. A disabled control drops out of hit testing.
 */
#include <velk/ui/Control.hpp>

#include <velk/ui/Event.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/Touch.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

void Control::addTarget(const std::shared_ptr<base::Object>& target, std::string selector, ControlEvent events) {
    // A null target marks a responder-chain entry, whose receiver is found at send time through
    // targetForAction.
    targets_.push_back({target, target == nullptr, std::move(selector), nullptr, events});
}

void Control::removeTarget(const base::Object* target, const std::string& selector, ControlEvent events) {
    std::erase_if(targets_, [&](const Target& t) {
        // A responder-chain entry matches only a null target, closures are never removed here, and
        // an empty selector matches any selector.
        bool sameTarget = t.responderChain ? target == nullptr : t.object.lock().get() == target;
        return !t.handler && sameTarget && (selector.empty() || t.selector == selector) && intersects(t.events, events);
    });
}

void Control::addAction(ActionHandler handler, ControlEvent events) {
    targets_.push_back({{}, false, {}, std::move(handler), events});
}

std::vector<std::string> Control::actions(const base::Object* target, ControlEvent event) const {
    std::vector<std::string> selectors;
    for (const Target& t : targets_) {
        bool sameTarget = t.responderChain ? target == nullptr : t.object.lock().get() == target;
        if (!t.handler && sameTarget && intersects(t.events, event)) selectors.push_back(t.selector);
    }
    return selectors;
}

void Control::sendActions(ControlEvent events) {
    // Held so the control stays alive through dispatch and can be passed as the sender.
    auto self = sharedView();
    // Iterates over a copy, so actions that add or remove targets during dispatch do not disturb
    // the loop.
    for (const Target& t : std::vector<Target>(targets_)) {
        if (!intersects(t.events, events)) continue;
        if (t.handler) {
            t.handler(*this);
        } else if (auto target = t.responderChain ? targetForAction(t.selector) : t.object.lock()) {
            target->perform(t.selector, self);
        }
    }
}

void Control::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Disabling also clears the highlight, and both changes produce a single stateDidChange.
    if (!enabled) highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    stateDidChange();
}

// Flags combine: a highlighted, selected control reports highlighted|selected, which Button's
// lookup resolves to selected before normal.
ControlState Control::state() const {
    ControlState s = ControlState::normal;
    if (highlighted_) s = s | ControlState::highlighted;
    if (!enabled_) s = s | ControlState::disabled;
    if (selected_) s = s | ControlState::selected;
    return s;
}

std::shared_ptr<View> Control::hitTest(gfx::Point point, const Event* event) {
    // A disabled control and everything inside it are never hit.
    return enabled_ ? View::hitTest(point, event) : nullptr;
}

bool Control::overridesAncestorGesture(const GestureRecognizer& recognizer) const {
    auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
    // Single-tap recognizers on ancestors yield to the control; double-tap and other recognizers
    // do not.
    return tap && tap->numberOfTapsRequired() == 1;
}

bool Control::touchInside(const Touch& touch) const { return pointInside(touch.locationIn(this), nullptr); }

void Control::touchesBegan(const TouchSet& touches, const Event&) {
    const Touch& touch = *touches.front();
    tracking_ = beginTracking(touch);
    // Starting as inside means the first move outside sends touchDragExit.
    wasInside_ = true;
    setHighlighted(true);
    // A repeated tap also sends touchDownRepeat in the same pass.
    sendActions(touch.tapCount() > 1 ? ControlEvent::touchDown | ControlEvent::touchDownRepeat : ControlEvent::touchDown);
}

void Control::touchesMoved(const TouchSet& touches, const Event&) {
    const Touch& touch = *touches.front();
    bool inside = touchInside(touch);
    setHighlighted(inside);
    // Once continueTracking returns false, tracking stays off for the rest of the touch, but drag
    // events are still sent.
    if (tracking_) tracking_ = continueTracking(touch);
    if (inside != wasInside_) sendActions(inside ? ControlEvent::touchDragEnter : ControlEvent::touchDragExit);
    sendActions(inside ? ControlEvent::touchDragInside : ControlEvent::touchDragOutside);
    wasInside_ = inside;
}

void Control::touchesEnded(const TouchSet& touches, const Event&) {
    const Touch& touch = *touches.front();
    if (tracking_) endTracking(touch);
    tracking_ = false;
    setHighlighted(false);
    // Both events go in one call, so an entry registered for both fires only once.
    if (touchInside(touch)) sendActions(ControlEvent::touchUpInside | ControlEvent::primaryActionTriggered);
    else sendActions(ControlEvent::touchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event&) {
    if (tracking_) cancelTracking();
    tracking_ = false;
    setHighlighted(false);
    sendActions(ControlEvent::touchCancel);
}

// The default hooks accept every touch; subclasses override them to track their own values.
bool Control::beginTracking(const Touch&) { return true; }
bool Control::continueTracking(const Touch&) { return true; }
void Control::endTracking(const Touch&) {}
void Control::cancelTracking() {}

void Control::describe(InterfaceClass<Control>& c) {
    c.property("enabled", &Control::setEnabled);
    c.property("selected", &Control::setSelected);
}

}  // namespace velk::ui
