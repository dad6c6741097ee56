/*
 * Keeps one simulated keyboard per window in a static table keyed by the window's address and
 * prunes entries whose window has expired on each lookup. Text inputs call becomeFirstResponder,
 * inputBegan and inputEnded. These find the window's keyboard, place its grey keys view and the
 * input's accessory view at the window's bottom, and post the will-notification at once and the
 * did-notification after the animation duration through the main run loop. While a visible
 * keyboard's focus moves between inputs, handingOver_ makes inputEnded leave the keyboard up, so
 * the next input's inputBegan only re-shows it.
 */
#include <velk/ui/Keyboard.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <velk/base/NotificationCenter.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/ui/TextInput.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>

namespace velk::ui {

namespace {

// The weak window handle lets of() tell a window that has gone from a live one; the entry owns the
// keyboard.
struct Entry {
    std::weak_ptr<View> window;
    std::unique_ptr<Keyboard> keyboard;
};

// Built on first use. A new window at the address of a dead one finds no stale keyboard, because
// of() erases expired entries before it looks up.
std::map<const Window*, Entry>& keyboards() {
    static std::map<const Window*, Entry> table;
    return table;
}

// The keys' grey, as the phone's light keyboard.
const gfx::Color kKeysColor = gfx::Color::rgba(0.82, 0.83, 0.86);
// Given to an accessory view whose frame has no height.
constexpr double kAccessoryDefaultHeight = 44;
// Keys of the default height take at most this share of a short window's height, so the input being edited still
// shows above them; a height the host set is kept.
constexpr double kMostOfWindowHeight = 0.4;

// Only the default height is capped. A 600-point window gives floor(240) = 240 < 291, so keys of
// 240. A 1000-point window gives 400, so keys of 291. A host-set 300 stays 300.
double keysHeight(double height, double windowHeight) {
    if (height != Keyboard::kDefaultHeight) return height;
    return std::min(height, std::floor(windowHeight * kMostOfWindowHeight));
}

}  // namespace

Keyboard::Keyboard(Window& window) : window_(window) {}

// The queued did-notification captures this; cancelling it keeps it from running on a destroyed
// keyboard.
Keyboard::~Keyboard() {
    if (pendingDid_) base::RunLoop::main().cancel(pendingDid_);
}

Keyboard& Keyboard::of(Window& window) {
    auto& table = keyboards();
    // Windows that went away leave their keyboards behind; drop those first.
    for (auto it = table.begin(); it != table.end();) {
        it = it->second.window.expired() ? table.erase(it) : std::next(it);
    }
    // operator[] inserts an empty Entry for a new window, so a null keyboard is what marks it as
    // new.
    Entry& entry = table[&window];
    if (!entry.keyboard) entry = {window.sharedView(), std::make_unique<Keyboard>(window)};
    return *entry.keyboard;
}

// Accepts only the shape post() writes: an object whose frame entry has numeric x, y, width and
// height.
std::optional<gfx::Rect> Keyboard::frameEnd(const base::Value& userInfo) {
    if (!userInfo.is_object() || !userInfo.contains(kFrameEndUserInfoKey)) return std::nullopt;
    const base::Value& rect = userInfo[kFrameEndUserInfoKey];
    for (const char* key : {"x", "y", "width", "height"}) {
        if (!rect.is_object() || !rect.contains(key) || !rect[key].is_number()) return std::nullopt;
    }
    return gfx::Rect{rect["x"].get<double>(), rect["y"].get<double>(), rect["width"].get<double>(),
                     rect["height"].get<double>()};
}

std::optional<double> Keyboard::animationDuration(const base::Value& userInfo) {
    if (!userInfo.is_object() || !userInfo.contains(kAnimationDurationUserInfoKey) ||
        !userInfo[kAnimationDurationUserInfoKey].is_number()) {
        return std::nullopt;
    }
    return userInfo[kAnimationDurationUserInfoKey].get<double>();
}

void Keyboard::setPhysical(bool physical) {
    if (physical == physical_) return;
    physical_ = physical;
    // Re-showing adds or removes the views and re-announces, with a frame of zero height when
    // physical.
    if (visible_) show();
}

// Anchored to the bottom edge. Example: a 400-point-tall window with an accessory 44 tall gives
// keys min(291, 160) = 160, a total of 204 and y = 196. The accessory's current frame height is
// read, so it must already be placed.
gfx::Rect Keyboard::frame() const {
    gfx::Size size = window_.bounds().size;
    double accessory = accessory_ ? accessory_->frame().height() : 0;
    double total = physical_ ? 0 : keysHeight(height_, size.height) + accessory;
    return {0, size.height - total, size.width, total};
}

void Keyboard::post(const char* name, const gfx::Rect& frame) {
    base::Value info = base::Value::object();
    info[kFrameEndUserInfoKey] = {{"x", frame.x()}, {"y", frame.y()}, {"width", frame.width()}, {"height", frame.height()}};
    info[kAnimationDurationUserInfoKey] = duration_;
    base::NotificationCenter::defaultCenter().post(name, nullptr, info);
}

void Keyboard::announce(const char* will, const char* did, const gfx::Rect& end) {
    post(will, end);
    // A did-notification still pending from the other movement no longer holds.
    if (pendingDid_) base::RunLoop::main().cancel(pendingDid_);
    // did points to one of the static notification-name constants, so capturing the pointer holds.
    // Only the latest movement's did-notification is kept.
    pendingDid_ = base::RunLoop::main().asyncAfter(duration_, [this, did, end] {
        pendingDid_ = 0;
        post(did, end);
    });
}

void Keyboard::show() {
    // Placing first gives a zero-height accessory its default height before frame() reads it.
    // There is no early return, so showing again re-announces with the current frame.
    placeViews();
    visible_ = true;
    gfx::Rect end = frame();
    announce(kWillShowNotification, kDidShowNotification, end);
}

void Keyboard::hide() {
    if (!visible_) return;
    visible_ = false;
    // Below the window's bottom edge, where it slides to.
    gfx::Rect end = frame().offsetBy(0, frame().height());
    removeViews();
    announce(kWillHideNotification, kDidHideNotification, end);
}

void Keyboard::placeViews() {
    // A physical keyboard draws nothing, so any views placed earlier are taken down.
    if (physical_) return removeViews();
    gfx::Size size = window_.bounds().size;
    // The keys view is made once and reused. Its frame is recomputed on every call, so a resized
    // window is followed on the next show.
    if (!keys_) {
        keys_ = std::make_shared<View>();
        keys_->setBackgroundColor(kKeysColor);
        keys_->setAccessibilityIdentifier("keyboard");
    }
    const double keys = keysHeight(height_, size.height);
    keys_->setFrame({0, size.height - keys, size.width, keys});
    window_.addSubview(keys_);
    if (accessory_) {
        double accessoryHeight = accessory_->frame().height() > 0 ? accessory_->frame().height() : kAccessoryDefaultHeight;
        accessory_->setFrame({0, size.height - keys - accessoryHeight, size.width, accessoryHeight});
        window_.addSubview(accessory_);
    }
}

void Keyboard::removeViews() {
    if (keys_) keys_->removeFromSuperview();
    if (accessory_) accessory_->removeFromSuperview();
}

bool Keyboard::becomeFirstResponder(View& input) {
    Window* window = input.windowPtr();
    if (!window) return false;
    Keyboard& keyboard = of(*window);
    bool wasHandingOver = keyboard.handingOver_;
    // Set only for the duration of the call. The previous input's inputEnded, fired while it
    // resigns, then sees a hand-over and keeps the keyboard up. Restoring the old value allows
    // nested calls.
    keyboard.handingOver_ = keyboard.visible_;
    bool became = input.View::becomeFirstResponder();
    keyboard.handingOver_ = wasHandingOver;
    // Refused after the previous input already let go: nothing edits now.
    if (!became && keyboard.visible_ && !window->firstResponder()) keyboard.hide();
    return became;
}

void Keyboard::inputBegan(View& view, const TextInput& input) {
    Window* window = view.windowPtr();
    if (!window) return;
    Keyboard& keyboard = of(*window);
    // An accessory of the previous input that this input does not share is taken out of the
    // window.
    if (keyboard.accessory_ && keyboard.accessory_ != input.inputAccessoryView()) keyboard.accessory_->removeFromSuperview();
    keyboard.accessory_ = input.inputAccessoryView();
    keyboard.show();
}

void Keyboard::inputEnded(View& view) {
    Window* window = view.windowPtr();
    if (!window) return;
    Keyboard& keyboard = of(*window);
    // During a hand-over the next input's inputBegan re-shows the keyboard, so nothing is hidden.
    if (keyboard.handingOver_) return;
    // Hides before dropping the accessory so that removeViews still reaches it.
    keyboard.hide();
    keyboard.accessory_.reset();
}

}  // namespace velk::ui
