#pragma once
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class Label;
}  // namespace velk::ui

namespace velk {

// The dimmed prompt over the host's window before a screenshot (interface file "ViewTakeScreenshot"):
// a "take" and a "back" control, whose targets the agent manager sets.
class ViewTakeScreenshot : public ui::View {
public:
    ViewTakeScreenshot();
    std::string className() const override { return "ViewTakeScreenshot"; }

    // The configuration's look-and-feel dictionary ("widgetLookAndFeel").
    base::Value detailDictionay = base::Value::object();
    std::weak_ptr<ui::View> viewBox;
    std::weak_ptr<ui::View> viewCancel;
    std::weak_ptr<ui::View> viewTake;
    std::weak_ptr<ui::Button> buttonCancel;
    std::weak_ptr<ui::Button> buttonTake;
    std::weak_ptr<ui::Label> labelBack;
    std::weak_ptr<ui::Label> labelTake;

    // Shapes, fonts and the colours of the look-and-feel level's "branding"; hides the box.
    void updateView();
};

}  // namespace velk
