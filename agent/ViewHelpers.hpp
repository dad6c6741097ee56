#pragma once
#include <functional>
#include <memory>
#include <string>

#include <velk/gfx/Color.hpp>

namespace velk::ui {
class View;
class ViewController;
}  // namespace velk::ui

namespace velk {

// How long the toast fades in and out.
inline constexpr double kToastFadeDuration = 0.3;

// A short message over the bottom of the controller's view: fades in, stays `duration` seconds, fades out and
// goes, then the completion runs. Nothing happens for a controller without a view.
void showToast(ui::ViewController& controller, const std::string& message, double duration,
               std::function<void()> completion = {});

// The controller to present from: the top of the key window's navigation stack; none when the key window's
// root is no navigation controller.
std::shared_ptr<ui::ViewController> findPresentingController();
// The last controller of the key window's root navigation controller; none without a key window, a root, a
// navigation controller as the root or a controller on its stack.
std::shared_ptr<ui::ViewController> topViewControllerOfKeyWindow();

// The layer's corner radius, border width and border colour, in that order.
void setBorder(ui::View& view, const gfx::Color& color, double radius, double width);

}  // namespace velk
