/*
 * Holds plain or attributed text and its text options, and measures and draws through
 * displayedText(), which cuts the text to kShownBytesPerLine bytes a line. Measured sizes are
 * cached by wrap width. Each setter that affects size clears the cache, and so does a change in
 * the font registry's generation. A wrapping label with no preferred width takes its width from
 * layoutSubviews, invalidates its intrinsic size and is measured again on the next pass.
 * windowDidResize forgets that width.
 */
#include <velk/ui/Label.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/FontRegistry.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {

// Cap on cached widths; the oldest is erased first.
constexpr std::size_t kMeasuredKept = 8;

// Text without a line or paragraph break, which lays out as one line wherever it fits. Read run by run, as no
// character spans two, without joining them on every draw.
bool isOneLine(const gfx::AttributedString& text) {
    // Besides CR and LF, looks for the UTF-8 forms of U+2028 and U+2029. A run holding any of them
    // makes the text count as more than one line.
    return std::none_of(text.runs().begin(), text.runs().end(), [](const gfx::AttributedString::Run& run) {
        const std::string_view part = run.text;
        return part.find_first_of("\r\n") != part.npos || part.find("\u2028") != part.npos ||
               part.find("\u2029") != part.npos;
    });
}

}  // namespace

// Labels pass touches through to what lies beneath.
Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const gfx::Rect& frame) : Label() { setFrame(frame); }

void Label::setText(std::string text) {
    // The same plain string still goes through when attributed text is set, so that the attributed
    // text is cleared.
    if (text == text_ && !attributedText_) return;
    text_ = std::move(text);
    attributedText_.reset();
    textDidChange();
}

void Label::setAttributedText(std::optional<gfx::AttributedString> text) {
    // A nullopt clears both forms to empty text.
    text_ = text ? text->string() : std::string();
    attributedText_ = std::move(text);
    textDidChange();
}

void Label::setFont(const gfx::Font& font) {
    font_ = font;
    textDidChange();
}

void Label::setTextColor(const gfx::Color& color) {
    textColor_ = color;
    // A colour changes no size, so only a redraw is asked for.
    setNeedsDisplay();
}

void Label::setTextAlignment(gfx::TextAlignment alignment) { options_.alignment = alignment; }

void Label::setNumberOfLines(int lines) {
    options_.numberOfLines = lines;
    textDidChange();
}

void Label::setLineBreakMode(gfx::LineBreakMode mode) {
    options_.lineBreakMode = mode;
    textDidChange();
}

void Label::setPreferredMaxLayoutWidth(double width) {
    preferredMaxLayoutWidth_ = width;
    textDidChange();
}

void Label::textDidChange() {
    measured_.clear();
    invalidateIntrinsicContentSize();
}

gfx::AttributedString Label::displayedText() const {
    // numberOfLines 0 or 1 keeps 1024 bytes; 3 keeps 3072.
    const std::size_t shown = kShownBytesPerLine * static_cast<std::size_t>(std::max(1, options_.numberOfLines));
    if (attributedText_) return attributedText_->truncated(shown);
    gfx::TextAttributes attributes;
    attributes.font = font_;
    // A disabled label halves the plain text's alpha. Attributed runs keep their own colours.
    attributes.color = enabled_ ? textColor_ : textColor_.withAlpha(textColor_.alpha * 0.5);
    return gfx::AttributedString(text_, attributes).truncated(shown);
}

gfx::Size Label::measure(double width) const {
    // All widths share the key 0, so a one-line label caches a single size.
    if (options_.numberOfLines == 1) width = 0;  // one line: the width changes nothing
    // Sizes taken with an older font set are stale.
    if (const unsigned fonts = gfx::FontRegistry::shared().generation(); fonts != measuredFonts_) {
        measured_.clear();
        measuredFonts_ = fonts;
    }
    for (const auto& [at, size] : measured_)
        if (at == width) return size;
    gfx::AttributedString text = displayedText();
    gfx::Size s = text.isEmpty() ? gfx::Size{0, 0} : options_.numberOfLines == 1 ? text.size() : text.boundingSize(width, options_);
    // Rounded up to whole points: a width of 100.2 becomes 101.
    const gfx::Size size{std::ceil(s.width), std::ceil(s.height)};
    if (measured_.size() == kMeasuredKept) measured_.erase(measured_.begin());
    measured_.emplace_back(width, size);
    return size;
}

gfx::Size Label::intrinsicContentSize() const {
    // Before the first layout wrapWidth_ is 0, so a wrapping label is first measured unwrapped.
    double width = options_.numberOfLines == 1 ? 0 : preferredMaxLayoutWidth_ > 0 ? preferredMaxLayoutWidth_ : wrapWidth_;
    return measure(width);
}

void Label::layoutSubviews() {
    View::layoutSubviews();
    // Returns once the stored width matches the bounds, which ends the second pass.
    if (options_.numberOfLines == 1 || preferredMaxLayoutWidth_ > 0 || wrapWidth_ == bounds().width()) return;
    // Measured again at the new width; the layout pass goes round once more with the new height.
    wrapWidth_ = bounds().width();
    invalidateIntrinsicContentSize();
}

void Label::windowDidResize() {
    // Nothing to forget when no width was learned.
    if (options_.numberOfLines == 1 || preferredMaxLayoutWidth_ > 0 || wrapWidth_ == 0) return;
    wrapWidth_ = 0;
    invalidateIntrinsicContentSize();
}

gfx::Size Label::sizeThatFits(gfx::Size size) const {
    gfx::Size s = measure(options_.numberOfLines == 1 ? 0 : size.width);
    // A 300-point line asked to fit 200 reports 200.
    if (options_.numberOfLines == 1 && size.width > 0) s.width = std::min(s.width, size.width);
    return s;
}

void Label::draw(gfx::Canvas& canvas, const gfx::Rect& rect) const {
    gfx::AttributedString text = displayedText();
    if (text.isEmpty()) return;
    gfx::TextOptions options = options_;
    // One line that fits needs the size it was measured at: no layout of its own at this width.
    gfx::Size needed = options.numberOfLines == 1 ? text.size() : gfx::Size{};
    // The measured one-line size is redone if the text overflows the width or holds a break.
    if (options.numberOfLines != 1 || needed.width > rect.width() || !isOneLine(text)) {
        needed = text.boundingSize(rect.width(), options);
    }
    double height = std::min(needed.height, rect.height());
    // Centred vertically: in a rect 40 tall, text 20 tall starts 10 below the top.
    gfx::Rect box{rect.x(), rect.y() + (rect.height() - height) / 2, rect.width(), height};
    // A single line taller than the rect is drawn in the whole rect instead of centred.
    if (options.numberOfLines == 1 && needed.height > rect.height()) box = rect;
    canvas.drawText(text, box, options);
}

void Label::describe(InterfaceClass<Label>& c) {
    c.property("text", &Label::setText);
    // The html key reads the label's font and colour at the time it is applied. A font or
    // textColor set afterwards does not restyle the parsed runs.
    c.property("html", [](Label& l, std::string html) {
        gfx::TextAttributes base;
        base.font = l.font();
        base.color = l.textColor();
        l.setAttributedText(gfx::AttributedString::fromHTML(html, base));
    });
    c.property("font", &Label::setFont);
    c.property("textColor", &Label::setTextColor);
    c.property("textAlignment", &Label::setTextAlignment);
    c.property("numberOfLines", &Label::setNumberOfLines);
    c.property("lineBreakMode", &Label::setLineBreakMode);
    c.property("preferredMaxLayoutWidth", &Label::setPreferredMaxLayoutWidth);
    c.property("enabled", &Label::setEnabled);
}

}  // namespace velk::ui
