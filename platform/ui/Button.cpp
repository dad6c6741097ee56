/*
 * Keeps per-state maps of titles, title colours, images and background images, and refresh()
 * pushes the values for the current state into an owned title label and image view. Setters of
 * shown content, state changes and tint changes all go through refresh, which also invalidates the
 * intrinsic size and asks for layout. layoutSubviews then puts the image and the title side by
 * side inside the content insets, following the horizontal alignment. The background image is not
 * a subview: draw paints it directly. describe registers the interface-file keys; per-state keys
 * take either one value for the normal state or an object keyed by state names.
 */
#include <velk/ui/Button.hpp>

#include <algorithm>

#include <velk/gfx/Canvas.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {
// A system button's title fades while pressed.
constexpr double kHighlightedAlpha = 0.2;
// The normal-state font of a button title.
constexpr double kTitleFontSize = 15;
}  // namespace

Button::Button(ButtonType type)
    : type_(type), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    titleLabel_->setFont(gfx::Font::systemFont(kTitleFontSize));
    titleLabel_->setTextAlignment(gfx::TextAlignment::center);
    imageView_->setContentMode(gfx::ContentMode::center);
    addSubview(imageView_);
    addSubview(titleLabel_);
    // Running refresh here means a button with nothing set starts with its label and image view
    // hidden.
    refresh();
}

Button::Button(const gfx::Rect& frame, ButtonType type) : Button(type) { setFrame(frame); }

void Button::setButtonType(ButtonType type) {
    type_ = type;
    refresh();
}

// Tries the exact state, then selected when the state has the selected bit, then normal. Example:
// for highlighted|selected with only selected and normal set, the selected value wins; for
// highlighted alone, it falls straight to normal.
template <class V>
std::optional<V> Button::lookup(const std::map<ControlState, V>& values, ControlState state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    // Highlighted-and-selected falls back to selected before normal.
    if (static_cast<unsigned>(state) & static_cast<unsigned>(ControlState::selected)) {
        if (auto it = values.find(ControlState::selected); it != values.end()) return it->second;
    }
    if (auto it = values.find(ControlState::normal); it != values.end()) return it->second;
    return std::nullopt;
}

// Passing none erases the state's entry, so lookups for that state fall back again instead of
// finding a stale value.
template <class V>
static void store(std::map<ControlState, V>& values, ControlState state, std::optional<V> value) {
    if (value) values[state] = std::move(*value);
    else values.erase(state);
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    store(titles_, state, std::move(title));
    refresh();
}

std::optional<std::string> Button::title(ControlState state) const { return lookup(titles_, state); }

std::string Button::currentTitle() const { return title(state()).value_or(""); }

void Button::setTitleColor(std::optional<gfx::Color> color, ControlState state) {
    store(titleColors_, state, color);
    refresh();
}

gfx::Color Button::titleColor(ControlState state) const {
    if (auto color = lookup(titleColors_, state)) return *color;
    // Used only when neither the state nor normal has a colour set.
    return type_ == ButtonType::system ? tintColor() : gfx::Color::whiteColor();
}

void Button::setImage(std::optional<gfx::Image> image, ControlState state) {
    store(images_, state, std::move(image));
    refresh();
}

std::optional<gfx::Image> Button::image(ControlState state) const { return lookup(images_, state); }

void Button::setBackgroundImage(std::optional<gfx::Image> image, ControlState state) {
    // Only stores the image; draw looks up the background for the current state each time it runs.
    store(backgroundImages_, state, std::move(image));
}

std::optional<gfx::Image> Button::backgroundImage(ControlState state) const { return lookup(backgroundImages_, state); }

void Button::setContentEdgeInsets(const gfx::EdgeInsets& insets) {
    contentEdgeInsets_ = insets;
    // Content insets change the button's natural size, while title and image insets only shift
    // frames during layout, so those setters just ask for layout.
    invalidateIntrinsicContentSize();
}

void Button::setTitleEdgeInsets(const gfx::EdgeInsets& insets) {
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const gfx::EdgeInsets& insets) {
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setContentHorizontalAlignment(HorizontalAlignment alignment) {
    alignment_ = alignment;
    setNeedsLayout();
}

// Title, colour and image all depend on the state, and a system button's default colour depends on
// the tint, so both changes refresh.
void Button::stateDidChange() { refresh(); }

void Button::tintColorDidChange() { refresh(); }

void Button::refresh() {
    ControlState s = state();
    titleLabel_->setText(title(s).value_or(""));
    gfx::Color color = titleColor(s);
    // lookup falls back to normal, so a normal-state colour also turns the fade off. Only a system
    // button with no highlighted or normal title colour fades, for example from alpha 1 to 0.2.
    bool fades = type_ == ButtonType::system && isHighlighted() && !lookup(titleColors_, ControlState::highlighted);
    titleLabel_->setTextColor(fades ? color.withAlpha(color.alpha * kHighlightedAlpha) : color);
    // An empty title hides the label, and contentSize and layout count it as zero size.
    titleLabel_->setHidden(titleLabel_->text().empty());
    auto img = image(s);
    imageView_->setImage(img);
    imageView_->setHidden(!img);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

gfx::Size Button::contentSize() const {
    gfx::Size title = titleLabel_->text().empty() ? gfx::Size{} : titleLabel_->intrinsicContentSize();
    auto img = imageView_->image();
    gfx::Size image = img ? img->size() : gfx::Size{};
    // Title and image sit side by side: the widths add and the taller one sets the height.
    return {title.width + image.width, std::max(title.height, image.height)};
}

gfx::Size Button::intrinsicContentSize() const {
    gfx::Size content = contentSize();
    const gfx::EdgeInsets& i = contentEdgeInsets_;
    return {content.width + i.left + i.right, content.height + i.top + i.bottom};
}

// The proposed size is ignored; the button always wants its intrinsic size.
gfx::Size Button::sizeThatFits(gfx::Size) const { return intrinsicContentSize(); }

void Button::layoutSubviews() {
    gfx::Rect area = bounds().inset(contentEdgeInsets_);
    auto img = imageView_->image();
    gfx::Size image = img ? img->size() : gfx::Size{};
    gfx::Size title = titleLabel_->text().empty() ? gfx::Size{} : titleLabel_->intrinsicContentSize();
    // Clamped to the inset area, so content wider than the area starts at its left edge even when
    // centred or right-aligned. Example: area width 100, image 20 and title 50 give a total of 70,
    // and centring adds 15 to x.
    double total = std::min(area.width(), image.width + title.width);
    double x = area.x();
    switch (alignment_) {
        case HorizontalAlignment::center: x += (area.width() - total) / 2; break;
        case HorizontalAlignment::right: x += area.width() - total; break;
        case HorizontalAlignment::left:
        case HorizontalAlignment::fill: break;
    }
    // With fill, the title takes all the width left after the image. Otherwise it gets the clamped
    // total minus the image, which can go negative when the image is wider than the area, hence
    // the max with 0 below.
    double titleWidth = alignment_ == HorizontalAlignment::fill ? area.width() - image.width : total - image.width;
    gfx::Rect imageFrame{x, area.y() + (area.height() - image.height) / 2, image.width, image.height};
    gfx::Rect titleFrame{x + image.width, area.y() + (area.height() - title.height) / 2, std::max(0.0, titleWidth),
                         title.height};
    // The per-part insets shrink the frames after placement and have no effect on the intrinsic
    // size.
    imageView_->setFrame(imageFrame.inset(imageEdgeInsets_));
    titleLabel_->setFrame(titleFrame.inset(titleEdgeInsets_));
}

void Button::draw(gfx::Canvas& canvas, const gfx::Rect& rect) const {
    // The background is stretched over the rect passed to draw.
    if (auto background = backgroundImage(state())) canvas.drawImage(*background, rect, gfx::ContentMode::scaleToFill);
}

namespace {
// A value for one state, or {"normal": ..., "highlighted": ...}.
template <class A>
void perState(Button& button, const base::Value& value, InterfaceContext& c, const std::string& key,
              void (Button::*set)(A, ControlState)) {
    using Read = std::remove_cvref_t<A>;
    // A non-object, or an object carrying a "size" or "name" key, is read as one value for the
    // normal state rather than as a map of states.
    if (!value.is_object() || value.contains("size") || value.contains("name"))
        return (button.*set)(InterfaceValue::read<Read>(value, c, key), ControlState::normal);
    // Each key is parsed as a state name and each value is read as that state's value.
    for (const auto& [state, v] : value.items())
        (button.*set)(InterfaceValue::read<Read>(v, c, key), InterfaceValue::controlState(state, c, key));
}
}  // namespace

void Button::describe(InterfaceClass<Button>& c) {
    using H = HorizontalAlignment;
    c.property("buttonType", &Button::setButtonType, {{"system", ButtonType::system}, {"custom", ButtonType::custom}});
    c.property("title", [](Button& b, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        perState(b, x, ctx, k, &Button::setTitle);
    });
    c.property("titleColor", [](Button& b, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        perState(b, x, ctx, k, &Button::setTitleColor);
    });
    c.property("image", [](Button& b, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        perState(b, x, ctx, k, &Button::setImage);
    });
    c.property("backgroundImage", [](Button& b, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        perState(b, x, ctx, k, &Button::setBackgroundImage);
    });
    // The font goes straight to the title label.
    c.property("font", [](Button& b, gfx::Font font) { b.titleLabel()->setFont(font); });
    c.property("contentEdgeInsets", &Button::setContentEdgeInsets);
    c.property("titleEdgeInsets", &Button::setTitleEdgeInsets);
    c.property("imageEdgeInsets", &Button::setImageEdgeInsets);
    c.property("contentHorizontalAlignment", &Button::setContentHorizontalAlignment,
               {{"center", H::center}, {"left", H::left}, {"right", H::right}, {"fill", H::fill}});
}

}  // namespace velk::ui
