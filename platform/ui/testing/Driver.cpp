/*
 * Drives a window from tests the way a person would. It finds visible views, sends synthetic
 * touches, types text, presses keys, handles alerts and saves pictures. Time comes only from the
 * given manual clock. Most actions end by running the main run loop until idle, so work they queue
 * has finished before the test checks the result.
 */
#include <velk/ui/testing/Driver.hpp>

#include <functional>

#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Event.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/TextInput.hpp>
#include <velk/ui/Touch.hpp>

namespace velk::ui::testing {

Driver::Driver(std::shared_ptr<Window> window, base::ManualClock& clock) : window_(std::move(window)), clock_(clock) {}

std::shared_ptr<View> Driver::findFirst(const std::function<bool(const View&)>& match) const {
    // Lays out first, so the views returned have current frames for tapping.
    window_->layoutIfNeeded();
    // Depth-first search that skips hidden subtrees and visits subviews last to first, so
    // frontmost views come first. A view is tested only after its descendants, so the deepest
    // match wins: a tagged button inside a cell with the same tag returns the button.
    std::function<std::shared_ptr<View>(const View&)> search = [&](const View& v) -> std::shared_ptr<View> {
        if (v.isHidden()) return nullptr;
        const auto& subs = v.subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if (auto found = search(**it)) return found;
        return match(v) ? v.sharedView() : nullptr;
    };
    return search(*window_);
}

std::shared_ptr<View> Driver::findByIdentifier(const std::string& id) const {
    return findFirst([&](const View& v) { return v.accessibilityIdentifier() == id; });
}

std::shared_ptr<View> Driver::findByTag(int tag) const {
    return findFirst([&](const View& v) { return v.tag() == tag; });
}

std::shared_ptr<View> Driver::findByText(const std::string& text) const {
    return findFirst([&](const View& v) { return v.accessibilityLabel() == text; });
}

std::vector<std::shared_ptr<View>> Driver::findAllByClass(const std::string& className) const {
    std::vector<std::shared_ptr<View>> found;
    // The predicate always answers false, so the search visits every visible view and collects
    // each class match in frontmost, deepest-first order.
    findFirst([&](const View& v) {
        if (v.className() == className) found.push_back(v.sharedView());
        return false;
    });
    return found;
}

void Driver::send(const std::shared_ptr<Touch>& touch) { window_->sendEvent(Event(touch)); }

std::shared_ptr<View> Driver::tapAt(gfx::Point point) {
    auto touch = std::make_shared<Touch>(point, TouchPhase::began, clock_.now());
    send(touch);
    // The hit view is read after the began phase, when the window's delivery has set it. It is
    // returned even if null.
    auto hit = touch->view();
    touch->update(point, TouchPhase::ended, clock_.now());
    send(touch);
    runUntilIdle();
    return hit;
}

bool Driver::tap(const View& view) {
    window_->layoutIfNeeded();
    const gfx::Rect& b = view.bounds();
    auto hit = tapAt(view.convertToWindow({b.midX(), b.midY()}));
    // A tap counts only when the touched view is the target or lies under it by isDescendantOf. A
    // view covered by an overlay gives false.
    return hit && hit->isDescendantOf(&view);
}

void Driver::drag(gfx::Point from, gfx::Point to, int steps, double seconds) {
    auto touch = std::make_shared<Touch>(from, TouchPhase::began, clock_.now());
    send(touch);
    // Steps are clamped to at least one. Each step advances the clock by seconds/steps and moves
    // linearly: from (0,0) to (100,0) in 4 steps over 0.2 s gives moves at x = 25, 50, 75 and 100,
    // each 0.05 s apart.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        clock_.advance(seconds / steps);
        double t = double(i) / steps;
        touch->update({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}, TouchPhase::moved, clock_.now());
        send(touch);
    }
    // The ended phase reuses the last clock time; no extra time passes.
    touch->update(to, TouchPhase::ended, clock_.now());
    send(touch);
    runUntilIdle();
}

void Driver::swipe(const View& view, gfx::Point translation) {
    // The drag starts at the centre of the view's frame, converted with a null target view.
    gfx::Rect frame = view.convert(view.bounds(), nullptr);
    gfx::Point from{frame.midX(), frame.midY()};
    drag(from, {from.x + translation.x, from.y + translation.y});
}

bool Driver::typeText(View& input, const std::string& text) {
    // Only text inputs qualify. A tap tries to give one focus, and typing stops if focus still
    // isn't there.
    if (!dynamic_cast<TextInput*>(&input)) return false;
    if (!input.isFirstResponder()) tap(input);
    if (!input.isFirstResponder()) return false;
    return typeText(text);
}

bool Driver::typeText(const std::string& text) {
    // The host's text path: the same delegate questions as a person's typing.
    if (!window_->insertText(text)) return false;
    runUntilIdle();
    return true;
}

void Driver::deleteBackward(int count) {
    // pressKey's result is ignored, and the run loop runs once, after all presses.
    for (int i = 0; i < count; ++i) window_->pressKey(Key::deleteBackward);
    runUntilIdle();
}

bool Driver::pressReturn() {
    if (!window_->pressKey(Key::enter)) return false;
    runUntilIdle();
    return true;
}

bool Driver::tapDone() {
    for (const auto& view : findAllByClass("Button")) {
        // The static_cast trusts that views with className "Button" are Button objects. The first
        // match titled Done is tapped, and its result is returned.
        auto* button = static_cast<Button*>(view.get());
        if (button->titleLabel()->text() == "Done") return tap(*button);
    }
    return false;
}

void Driver::showKeyboard() {
    Keyboard::of(*window_).show();
    runUntilIdle();
}

void Driver::hideKeyboard() {
    // Ends editing and then hides the keyboard.
    window_->endEditing(true);
    Keyboard::of(*window_).hide();
    runUntilIdle();
}

std::shared_ptr<AlertController> Driver::presentedAlert() const {
    const auto& subs = window_->subviews();
    // Window subviews are checked topmost first, so the front alert wins; an alert already being
    // dismissed is passed over for one beneath it.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto alert = std::dynamic_pointer_cast<AlertController>((*it)->viewController());
        if (alert && !alert->isBeingDismissed()) return alert;
    }
    return nullptr;
}

std::vector<std::string> Driver::alertActionTitles() const {
    std::vector<std::string> titles;
    if (auto alert = presentedAlert())
        for (const auto& action : alert->actions()) titles.push_back(action->title());
    return titles;
}

bool Driver::tapAlertAction(const std::string& title) {
    auto alert = presentedAlert();
    if (!alert) return false;
    for (const auto& action : alert->actions()) {
        if (action->title() != title) continue;
        auto button = alert->buttonFor(*action);
        if (!button || !tap(*button)) return false;
        // Advances the clock by the transition duration, so a transition started by the tap can
        // finish before returning.
        advance(ViewController::kTransitionDuration);
        return true;
    }
    return false;
}

void Driver::advance(double seconds) {
    clock_.advance(seconds);
    runUntilIdle();
}

void Driver::runUntilIdle() { base::RunLoop::main().runUntilIdle(); }

gfx::Image Driver::snapshot(double scale) const { return window_->snapshot(scale); }

bool Driver::savePNG(const std::string& path, double scale) const {
    auto png = snapshot(scale).pngData();
    base::Error error;
    if (png && base::FileManager::defaultManager().write(path, *png, &error)) return true;
    // A null PNG means encoding failed; otherwise the write's error description explains the
    // failure.
    base::console().error("Could not save the window picture to " + path + ": " +
                          (png ? error.description : std::string("PNG encoding failed")));
    return false;
}

}  // namespace velk::ui::testing
