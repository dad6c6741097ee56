/*
 * Keeps a stack of child controllers and shows only the top one's view, stretched over this
 * controller's view. Push and pop keep the child links and the stack in step, then call showTop to
 * swap the shown view. Controllers stacked before the view loads, such as the constructor's root,
 * are adopted as children in viewDidLoad. showTop does nothing until this controller's view is
 * loaded, so early pushes show up only then.
 */
#include <velk/ui/NavigationController.hpp>

#include <velk/ui/View.hpp>

namespace velk::ui {

// The root becomes a child once this controller is shared (its view loads).
NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController) {
    if (rootViewController) stack_.push_back(std::move(rootViewController));
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller) {
    if (!controller) return;
    addChild(controller);
    stack_.push_back(std::move(controller));
    showTop();
}

std::shared_ptr<ViewController> NavigationController::popViewController() {
    // The root is never popped: with one controller or none, nothing changes and the caller gets
    // nullptr.
    if (stack_.size() < 2) return nullptr;
    auto top = stack_.back();
    stack_.pop_back();
    // The view is detached only when loaded, so a controller whose view never loaded is only
    // unlinked.
    if (top->isViewLoaded()) top->view()->removeFromSuperview();
    top->removeFromParent();
    showTop();
    return top;
}

void NavigationController::viewDidLoad() {
    for (const auto& controller : stack_) {
        // Pushed controllers are already children, so this check adds each controller as a child
        // only once.
        if (controller->parent().get() != this) addChild(controller);
    }
    showTop();
}

void NavigationController::showTop() {
    if (!isViewLoaded() || stack_.empty()) return;
    auto container = view();
    for (const auto& controller : stack_) {
        // Every view below the top is removed, not just the one before, so exactly one view stays
        // shown whatever the order of pushes and pops.
        if (controller != stack_.back() && controller->isViewLoaded()) controller->view()->removeFromSuperview();
    }
    auto shown = stack_.back()->view();
    // Filling the bounds, with a flexible mask, keeps the view filling the container when it
    // resizes.
    shown->setFrame(container->bounds());
    shown->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    container->addSubview(shown);
}

}  // namespace velk::ui
