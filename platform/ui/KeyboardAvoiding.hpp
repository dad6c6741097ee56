#pragma once
#include <memory>
#include <vector>

#include <velk/base/NotificationCenter.hpp>

namespace velk::ui {

class View;

// Moves a registered view up, clear of the keyboard, while an input inside its trigger view is
// editing, and back down when the keyboard falls. The move is a translation, so constraints and
// frames are left alone.
class KeyboardAvoiding {
public:
    // Space kept between the trigger view's bottom and the keyboard.
    static constexpr double kPadding = 8;

    static KeyboardAvoiding& shared();

    // Views are held weakly; registering the same avoiding view again replaces its trigger.
    void setAvoidingView(const std::shared_ptr<View>& avoidingView, const std::shared_ptr<View>& triggerView);
    void removeAvoidingView(const View* avoidingView);

private:
    KeyboardAvoiding();
    void keyboardWillShow(const base::Notification& notification);
    void keyboardWillHide(const base::Notification& notification);

    struct Registration {
        std::weak_ptr<View> avoiding;
        std::weak_ptr<View> trigger;
    };
    std::vector<Registration> registrations_;
    std::shared_ptr<base::NotificationCenter::Token> showToken_;
    std::shared_ptr<base::NotificationCenter::Token> hideToken_;
};

}  // namespace velk::ui
