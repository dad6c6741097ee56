#pragma once
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class ImageView;
class Label;
class Window;
}  // namespace velk::ui

namespace velk {

// The floating feedback button the agent puts at the edge of the host's window (interface file
// "CustomButtonView"). A tap opens the report form for the one offered kind, else the kind chooser.
class CustomButtonView : public ui::View {
public:
    // How long a tap that opens the form keeps the button from taking another.
    static constexpr double kReenableDelay = 1.0;

    CustomButtonView();
    std::string className() const override { return "CustomButtonView"; }

    // The window the button sits in, which holds the button.
    std::weak_ptr<ui::Window> mainWindow;
    base::Value detailDictionay = base::Value::object();
    // The manager that made the button; it holds the button, so the button holds it weakly.
    std::weak_ptr<base::Object> delegate;
    bool isDark = false;
    std::weak_ptr<ui::Button> buttonFeedback;
    std::weak_ptr<ui::Label> labelFeedback;
    std::weak_ptr<ui::ImageView> iconFeedback;
    std::string stringOrgId;
    std::string stringProId;
    std::string stringVersion;

    // Reads its interface file and decodes its icon ahead, on any thread, so that building it costs the main
    // thread neither.
    static void prepare(double scale);

    void awakeFromNib() override;
    // The tap of `buttonFeedback` ("openFeedbackPage:").
    void openFeedbackPage();
};

}  // namespace velk
