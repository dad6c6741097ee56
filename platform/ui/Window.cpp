/*
 * Keeps one view tree on screen and routes touches through it. Construction registers the window
 * with the application, and destruction unregisters it. A touch sequence starts on a began phase:
 * a hit test picks a view and that view's recognisers, and these are stored in tracking_. Each
 * later event goes to those recognisers, a winner is picked if one has recognised, and the touched
 * view gets the event unless it was cancelled. finishSequence clears the state on end or cancel.
 * displayIfNeeded, called each run-loop turn, decides when to post the redraw notification.
 */
#include <velk/ui/Window.hpp>

#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/GestureRecognizer.hpp>
#include <velk/ui/HostContent.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

// Uses the main screen's bounds as the frame.
Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const gfx::Rect& frame) : View(frame), hostContent_(std::make_unique<HostContent>()) {
    Application::shared().registerWindow(this);
}

Window::~Window() { Application::shared().unregisterWindow(this); }

void Window::makeKeyAndVisible() {
    setHidden(false);
    makeKey();
}

void Window::makeKey() { Application::shared().setKeyWindow(this); }

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    // The old view is removed only if it was loaded, because calling view() would load it just to
    // take it away.
    if (rootViewController_ && rootViewController_->isViewLoaded()) rootViewController_->view()->removeFromSuperview();
    rootViewController_ = std::move(controller);
    if (!rootViewController_) return;
    auto view = rootViewController_->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    rootViewController_->viewWillAppear(false);
    // Index 0 puts the root view below every other subview of the window; the appear callbacks
    // come before and after the insertion.
    insertSubview(view, 0);
    rootViewController_->viewDidAppear(false);
}

void Window::setSafeAreaInsets(const gfx::EdgeInsets& insets) {
    safeAreaInsets_ = insets;
    setNeedsLayout();
}

void Window::setFirstResponder(View* view) {
    auto previous = firstResponder_.lock();
    if (previous.get() == view) return;
    // Held weakly, so a view that goes away stops being the responder; the old one resigns before
    // the new one is told.
    firstResponder_ = view ? view->sharedView() : nullptr;
    if (previous) previous->didResignFirstResponder();
    if (view) view->didBecomeFirstResponder();
}

std::vector<std::shared_ptr<GestureRecognizer>> Window::recognizersFor(View& hit) const {
    std::vector<std::shared_ptr<GestureRecognizer>> found;
    std::vector<const View*> below;  // views between the touched view and the one whose recognisers are read
    // Walks from the touched view up to the root, innermost recognisers first. An ancestor's
    // recogniser is dropped when any view below it, the touched view included, overrides it; the
    // touched view's own recognisers are never dropped.
    for (View* v = &hit; v; v = v->superviewPtr()) {
        for (const auto& r : v->gestureRecognizers()) {
            if (!r->isEnabled()) continue;
            bool overridden = false;
            for (const View* b : below) overridden = overridden || b->overridesAncestorGesture(*r);
            if (!overridden) found.push_back(r);
        }
        below.push_back(v);
    }
    return found;
}

void Window::deliver(void (View::*method)(const TouchSet&, const Event&), const Event& event) {
    auto view = tracking_.view;
    ((*view).*method)(event.allTouches(), event);
}

void Window::resolveRecognizers(const Event& event) {
    std::shared_ptr<GestureRecognizer> winner;
    // The last recogniser in the list that has recognised wins, so an outer one beats an inner one
    // when both have.
    for (const auto& r : tracking_.recognizers)
        if (r->hasRecognized()) winner = r;
    if (!winner) return;
    // One recogniser holds the touch; the others stop watching it.
    for (const auto& r : tracking_.recognizers)
        if (r != winner) r->reset();
    tracking_.recognizers = {winner};
    // The touched view is sent touchesCancelled at most once per sequence.
    if (winner->cancelsTouchesInView() && !tracking_.viewCancelled) {
        tracking_.viewCancelled = true;
        deliver(&View::touchesCancelled, event);
    }
}

void Window::finishSequence() {
    for (const auto& r : tracking_.recognizers) r->reset();
    tracking_ = {};
}

namespace {
bool animatesShown(const View& view) {
    if (view.isHidden()) return false;
    if (view.hasAnimations() || view.isAnimatingContent() || view.layer().isAnimating()) return true;
    for (const auto& sub : view.subviews())
        if (animatesShown(*sub)) return true;
    return false;
}
}  // namespace

bool Window::isAnimating() const { return animatesShown(*this); }

void Window::displayIfNeeded(bool turnRanWork, bool frameDue) {
    const bool animating = !isHidden() && isAnimating();
    // Animations draw at frames (and at their first turn); their last frame is drawn too.
    const bool due = turnRanWork || needsDisplay_ || (animating && (frameDue || !wasAnimating_)) ||
                     (wasAnimating_ && !animating);
    wasAnimating_ = animating;
    // Asking for a frame each turn keeps frames coming until nothing animates.
    if (animating) base::RunLoop::main().requestFrame();
    if (!due) return;
    needsDisplay_ = false;
    base::NotificationCenter::defaultCenter().post(kNeedsDisplayNotification, sharedView());
}

void Window::sendEvent(const Event& event) {
    base::MainThreadChecker::check();
    // Holds the window alive in case a touch handler drops the last reference to it.
    auto keepAlive = sharedView();
    setNeedsDisplay();
    const Touch& touch = event.touch();
    if (touch.phase() == TouchPhase::began) {
        // A new touch closes any sequence still open; layout first so the hit test sees current
        // frames.
        if (tracking_.touch) finishSequence();
        layoutIfNeeded();
        auto hit = hitTest(touch.locationInWindow(), &event);
        if (!hit) return;
        event.allTouches().front()->setView(hit);
        tracking_.touch = event.allTouches().front();
        tracking_.view = hit;
        tracking_.recognizers = recognizersFor(*hit);
    } else if (tracking_.touch != event.allTouches().front()) {
        return;  // a touch that began nowhere
    }

    // Loops over a copy so that a handler changing tracking_.recognizers does not disturb the
    // loop.
    for (const auto& r : std::vector<std::shared_ptr<GestureRecognizer>>(tracking_.recognizers)) {
        if (r->state() != GestureRecognizer::State::failed) r->handle(touch);
    }
    resolveRecognizers(event);

    if (!tracking_.viewCancelled) {
        switch (touch.phase()) {
            case TouchPhase::began: deliver(&View::touchesBegan, event); break;
            case TouchPhase::moved:
            case TouchPhase::stationary: deliver(&View::touchesMoved, event); break;
            case TouchPhase::ended: deliver(&View::touchesEnded, event); break;
            case TouchPhase::cancelled: deliver(&View::touchesCancelled, event); break;
        }
    }
    if (touch.phase() == TouchPhase::ended || touch.phase() == TouchPhase::cancelled) finishSequence();
}

gfx::Image Window::snapshot(double scale) {
    layoutIfNeeded();
    // A scale of 0 or below means the main screen's scale.
    return Renderer::render(*this, scale > 0 ? scale : Screen::main().scale());
}

double Window::pictureScale() const { return gfx::Image::scaleWithin(bounds().size, Screen::main().scale()); }

void Window::setHostContent(gfx::Image image) {
    base::MainThreadChecker::check();
    // No redraw asked: the host, which changed its own screen, draws anyway (and may hand it over while drawing).
    hostContent_->setImage(std::move(image));
}

void Window::setHostContentProvider(std::function<gfx::Image()> provider) {
    base::MainThreadChecker::check();
    hostContent_->setProvider(std::move(provider));
}

void Window::draw(gfx::Canvas& canvas, const gfx::Rect& rect) const {
    View::draw(canvas, rect);
    // The host's picture is drawn after the view's own drawing.
    hostContent_->draw(canvas, rect);
}

}  // namespace velk::ui
