#pragma once
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/screens/VLNavigationbarDelegate.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class ImageView;
class Label;
class LayoutConstraint;
}  // namespace velk::ui

namespace velk {

// The report form's header, built in code: a close button, the text table's title and subtitle, and the
// product logo the form loads into it.
class VLNavigationbarView : public ui::View {
public:
    static constexpr double kLogoHeight = 60;
    static constexpr double kDismissSide = 30;

    // A bar styled from the look-and-feel and branding dictionaries. The delegate is held weakly: it is the
    // form that holds the bar.
    static std::shared_ptr<VLNavigationbarView> make(const base::Value& widgetLookAndFeel,
                                                     const base::Value& brandingDict,
                                                     std::weak_ptr<VLNavigationbarDelegate> delegate);

    // As an interface file makes it: the fields only, no texts, colours or layout.
    VLNavigationbarView();

    std::string className() const override { return "VLNavigationbarView"; }

    std::weak_ptr<VLNavigationbarDelegate> delegate;
    base::Value widgetLookAndFeel = base::Value::object();
    base::Value brandingDict = base::Value::object();
    const std::shared_ptr<ui::Label> titleLabel;
    const std::shared_ptr<ui::Label> subTitleLabel;
    const std::shared_ptr<ui::Button> dismissButton;
    const std::shared_ptr<ui::ImageView> logoImage;
    // Set and activated by the form's logo loader.
    std::shared_ptr<ui::LayoutConstraint> logoWidthConstraint;
    const base::Value localization;

    // The close button's action ("closeView:"): the delegate dismisses.
    void closeView();

private:
    void build();
};

}  // namespace velk
