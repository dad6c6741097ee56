/*
 * Builds its root view lazily on first access, through a loader made from an interface-file name
 * or as a plain screen-sized view, and gives that view a weak link back to the controller.
 * Presenting covers the window with another controller's view and slides it up; dismissing slides
 * it down, removes it and clears both links only when the transition ends. Child controllers sit
 * in a list, each with a weak link to its parent. Presenting, dismissing and adding children call
 * self(), so the controller must be owned by a std::shared_ptr.
 */
#include <velk/ui/ViewController.hpp>

#include <algorithm>

#include <velk/base/Console.hpp>
#include <velk/base/MainThreadChecker.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {
    // The loader captures a copy of the name rather than the controller, so it keeps no reference
    // to its owner.
    viewLoader_ = [name = nibName_](ViewController& owner) { return InterfaceLoader::loadOwnedView(name, owner); };
}

ViewController::~ViewController() = default;

std::shared_ptr<ViewController> ViewController::self() {
    return std::static_pointer_cast<ViewController>(shared_from_this());
}

std::shared_ptr<View> ViewController::view() {
    base::MainThreadChecker::check();
    // loadView may leave view_ empty (no loader, or a loader returning null); the fallback view
    // means viewDidLoad runs with a view in place.
    if (!view_) {
        loadView();
        if (!view_) setView(std::make_shared<View>(Screen::main().bounds()));
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view stops reporting this controller before it is replaced.
    if (view_) view_->viewController_.reset();
    view_ = std::move(view);
    // weak_from_this leaves the link empty for a controller not held by a shared_ptr, where self()
    // would throw.
    if (view_) view_->viewController_ = std::static_pointer_cast<ViewController>(weak_from_this().lock());
}

void ViewController::loadView() {
    if (viewLoader_) setView(viewLoader_(*this));
}

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion) {
    base::MainThreadChecker::check();
    if (!controller) return;
    auto warn = [&](const std::string& why) {
        base::console().print("Warning: Attempt to present " + controller->className() + " on " + className() + " " + why);
    };
    // Refusals only print a warning; completion is never called.
    if (presented_) return warn("which is already presenting " + presented_->className());
    if (controller->presentingViewController()) return warn("which is already presented");
    Window* window = view()->windowPtr();
    if (!window) return warn("whose view is not in the window hierarchy");

    presented_ = controller;
    controller->presenting_ = self();
    auto view = controller->view();
    controller->viewWillAppear(animated);
    view->setFrame(window->bounds());
    view->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    window->addSubview(view);
    // The callback holds the controller strongly until its appearance finishes.
    controller->transitionIn(*view, animated, [controller, animated, completion = std::move(completion)] {
        controller->viewDidAppear(animated);
        if (completion) completion();
    });
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    base::MainThreadChecker::check();
    // On a presenter this dismisses what it presents; on a presented controller it dismisses
    // itself.
    std::shared_ptr<ViewController> target = presented_ ? presented_ : self();
    auto presenter = target->presentingViewController();
    // presented_ and presenting_ stay set during the transition, so a repeated dismiss returns
    // here and a new present still warns.
    if (!presenter || target->beingDismissed_) return;
    if (target->presented_) target->presented_->dismiss(false);  // whatever it shows goes with it
    target->beingDismissed_ = true;
    target->viewWillDisappear(animated);
    target->transitionOut(*target->view_, animated, [target, presenter, animated, completion = std::move(completion)] {
        target->view_->removeFromSuperview();
        target->viewDidDisappear(animated);
        presenter->presented_.reset();
        target->presenting_.reset();
        target->beingDismissed_ = false;
        if (completion) completion();
    });
}

void ViewController::transitionIn(View& container, bool animated, std::function<void()> done) {
    if (!animated) return done();
    gfx::Rect target = container.frame();
    // For a frame of (0, 0, 390, 844) the view starts at y = 844, just below, and animates back to
    // y = 0.
    container.setFrame(target.offsetBy(0, target.height()));
    View::animate(kTransitionDuration, [&] { container.setFrame(target); }, [done = std::move(done)](bool) { done(); });
}

void ViewController::transitionOut(View& container, bool animated, std::function<void()> done) {
    if (!animated) return done();
    gfx::Rect from = container.frame();
    View::animate(kTransitionDuration, [&] { container.setFrame(from.offsetBy(0, from.height())); },
                  [done = std::move(done)](bool) { done(); });
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    // Re-adding a child first detaches it from any parent, this one included, so it is never
    // listed twice.
    if (!child || child.get() == this) return;
    child->removeFromParent();
    child->parent_ = self();
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    auto parent = parent_.lock();
    if (!parent) return;
    std::erase_if(parent->children_, [this](const auto& c) { return c.get() == this; });
    parent_.reset();
}

void ViewController::describe(InterfaceClass<ViewController>& c) {
    c.property("title", &ViewController::setTitle);
}

}  // namespace velk::ui
