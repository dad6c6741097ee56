#pragma once
#include <memory>
#include <string>
#include <vector>

#include <velk/ui/ViewController.hpp>

namespace velk::ui {

// Shows the top controller of a stack of controllers, filling its own view. Pushing and popping swap the
// shown view at once.
class NavigationController : public ViewController {
public:
    NavigationController() = default;
    explicit NavigationController(std::shared_ptr<ViewController> rootViewController);

    std::string className() const override { return "NavigationController"; }

    // Bottom to top.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    void pushViewController(std::shared_ptr<ViewController> controller);
    // Takes the top controller off and returns it; the root stays (none then).
    std::shared_ptr<ViewController> popViewController();

    void viewDidLoad() override;

private:
    // Puts the top controller's view in this controller's view, in place of the one shown before.
    void showTop();

    std::vector<std::shared_ptr<ViewController>> stack_;
};

}  // namespace velk::ui
