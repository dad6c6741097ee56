#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/ui/AlertAction.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

class Button;

// An alert or action sheet: a title (absent, empty or text), a message and action buttons. Presented like
// any controller; tapping an action dismisses the alert, then runs the action's handler.
class VELK_EXPORT AlertController : public ViewController {
public:
    enum class Style { alert, actionSheet };

    AlertController() : AlertController(std::nullopt, std::nullopt, Style::alert) {}
    AlertController(std::optional<std::string> title, std::optional<std::string> message, Style preferredStyle);

    std::string className() const override { return "AlertController"; }

    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message) { message_ = std::move(message); }
    Style preferredStyle() const { return style_; }

    // Actions show in the order added; a cancel action goes last (in its own group on an action sheet).
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }
    // The button that stands for an action once the view is loaded.
    std::shared_ptr<Button> buttonFor(const AlertAction& action) const;

    void loadView() override;

protected:
    // Alerts fade in and out instead of sliding.
    void transitionIn(View& container, bool animated, std::function<void()> done) override;
    void transitionOut(View& container, bool animated, std::function<void()> done) override;

private:
    void actionTapped(const std::shared_ptr<AlertAction>& action);

    std::optional<std::string> message_;
    Style style_;
    std::vector<std::shared_ptr<AlertAction>> actions_;
    std::vector<std::pair<std::shared_ptr<AlertAction>, std::weak_ptr<Button>>> buttons_;
};

}  // namespace velk::ui
