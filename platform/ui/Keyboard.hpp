#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <velk/base/Export.hpp>
#include <velk/base/Value.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::ui {

class TextInput;
class View;
class Window;

// The simulated on-screen keyboard of one window. It rises when a text input begins editing and
// falls when editing ends, posting the will-show and will-hide notifications (then did-show and
// did-hide after the animation) with its end frame and animation duration in the user info.
class VELK_EXPORT Keyboard {
public:
    static constexpr const char* kWillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* kDidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* kWillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* kDidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* kFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* kAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr double kDefaultHeight = 291;
    static constexpr double kDefaultAnimationDuration = 0.25;

    // The window's keyboard, made on first use.
    static Keyboard& of(Window& window);

    // Readers of the notifications' user info; none when the entry is missing or malformed.
    static std::optional<gfx::Rect> frameEnd(const base::Value& userInfo);
    static std::optional<double> animationDuration(const base::Value& userInfo);

    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }
    double animationDuration() const { return duration_; }
    void setAnimationDuration(double seconds) { duration_ = seconds; }
    bool isVisible() const { return visible_; }
    // A host with a real keyboard: the keys and the bar above them are never drawn, and the notifications
    // carry a frame of no height at the window's bottom, so screens still bring the edited input into sight.
    bool isPhysical() const { return physical_; }
    void setPhysical(bool physical);
    // In window coordinates, the input's accessory view included.
    gfx::Rect frame() const;

    // Raises the keyboard (again, when already up: the frame may have changed).
    void show();
    void hide();

    // Text inputs go through these: the keyboard stays up while the first responder passes from one
    // input to another, rises when one begins editing and falls when the last one ends.
    static bool becomeFirstResponder(View& input);
    static void inputBegan(View& view, const TextInput& input);
    static void inputEnded(View& view);

    explicit Keyboard(Window& window);
    ~Keyboard();

private:
    void post(const char* name, const gfx::Rect& frame);
    // The will-notification now, the did-notification once the movement's duration has passed.
    void announce(const char* will, const char* did, const gfx::Rect& end);
    void placeViews();
    void removeViews();

    Window& window_;
    double height_ = kDefaultHeight;
    double duration_ = kDefaultAnimationDuration;
    bool visible_ = false;
    bool physical_ = false;
    bool handingOver_ = false;
    std::shared_ptr<View> keys_;
    std::shared_ptr<View> accessory_;
    std::uint64_t pendingDid_ = 0;
};

}  // namespace velk::ui
