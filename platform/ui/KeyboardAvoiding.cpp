/*
 * A single shared instance listens for the keyboard's will-show and will-hide notifications and
 * keeps weakly held pairs of avoiding and trigger views. On will-show, each pair whose trigger
 * contains the window's first responder has its avoiding view translated up just far enough to
 * clear the keyboard's end frame. On will-hide, every lifted view animates back to identity.
 */
#include <velk/ui/KeyboardAvoiding.hpp>

#include <algorithm>

#include <velk/ui/Keyboard.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>

namespace velk::ui {

KeyboardAvoiding& KeyboardAvoiding::shared() {
    // The observers are registered in the constructor, so nothing is avoided until shared() has
    // been called once.
    static KeyboardAvoiding instance;
    return instance;
}

KeyboardAvoiding::KeyboardAvoiding() {
    auto& center = base::NotificationCenter::defaultCenter();
    showToken_ = center.addObserver(Keyboard::kWillShowNotification, [this](const auto& n) { keyboardWillShow(n); });
    hideToken_ = center.addObserver(Keyboard::kWillHideNotification, [this](const auto& n) { keyboardWillHide(n); });
}

void KeyboardAvoiding::setAvoidingView(const std::shared_ptr<View>& avoidingView, const std::shared_ptr<View>& triggerView) {
    // Keeps at most one registration per avoiding view, and also drops pairs whose avoiding view
    // has died.
    removeAvoidingView(avoidingView.get());
    registrations_.push_back({avoidingView, triggerView});
}

void KeyboardAvoiding::removeAvoidingView(const View* avoidingView) {
    std::erase_if(registrations_, [avoidingView](const Registration& r) {
        auto held = r.avoiding.lock();
        return !held || held.get() == avoidingView;
    });
}

void KeyboardAvoiding::keyboardWillShow(const base::Notification& notification) {
    auto keyboard = Keyboard::frameEnd(notification.userInfo);
    // With no duration in the user info, the move is immediate.
    double duration = Keyboard::animationDuration(notification.userInfo).value_or(0);
    if (!keyboard) return;
    for (const Registration& registration : registrations_) {
        auto avoiding = registration.avoiding.lock();
        auto trigger = registration.trigger.lock();
        Window* window = trigger ? trigger->windowPtr() : nullptr;
        if (!avoiding || !window) continue;
        auto responder = window->firstResponder();
        if (!responder || !responder->isDescendantOf(trigger.get())) continue;
        // Measured where the avoiding view rests, whatever an earlier keyboard did to it.
        double lifted = avoiding->transform().ty;
        // Subtracting the current ty gives the resting position. A trigger bottom at 520 while ty
        // is -100 rests at 620. With the keyboard at y = 500, the rise is 620 + 8 - 500 = 128, and
        // it is 0 when the trigger already clears the keyboard.
        double bottom = trigger->convert(trigger->bounds(), nullptr).maxY() - lifted;
        double rise = std::max(0.0, bottom + kPadding - keyboard->y());
        View::animate(duration, [&] { avoiding->setTransform(gfx::AffineTransform::translation(0, -rise)); });
    }
}

void KeyboardAvoiding::keyboardWillHide(const base::Notification& notification) {
    double duration = Keyboard::animationDuration(notification.userInfo).value_or(0);
    for (const Registration& registration : registrations_) {
        auto avoiding = registration.avoiding.lock();
        // Views already at identity are left without an animation.
        if (avoiding && !avoiding->transform().isIdentity()) {
            View::animate(duration, [&] { avoiding->setTransform(gfx::AffineTransform::identity()); });
        }
    }
}

}  // namespace velk::ui
