/*
 * Implements a single-line field over an EditableText: each TextInput edit passes a
 * delegate-backed shouldChange predicate, and an accepted change resizes, rescrolls through
 * followCaret and sends editingChanged. Only a window of kShownBytes is laid out into the mutable
 * laidOut_ cache, around the caret while first responder and from the start otherwise, as bullets
 * for secure entry. followCaret keeps scrollOffset_, caretInBox_ and shownStart_ in step, and
 * lineOrigin, caretRect and draw read that offset.
 */
#include <velk/ui/TextField.hpp>

#include <algorithm>
#include <cmath>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Path.hpp>
#include <velk/ui/Caret.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/UTF16Text.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {

// Both horizontal insets apply to line and roundedRect borders; the extra height applies only to
// roundedRect.
constexpr double kRoundedInset = 7;
constexpr double kRoundedExtraHeight = 14;
const gfx::Color kPlaceholderColor = gfx::Color::rgba(0.24, 0.24, 0.26, 0.3);
const gfx::Color kBorderColor = gfx::Color::rgba(0.78, 0.78, 0.8);
constexpr std::size_t kShownBytes = 2048;

}  // namespace

TextField::TextField() {
    // A file makes its owner (or another object) the field's delegate.
    declareOutlet<TextFieldDelegate>("delegate", [this](std::shared_ptr<TextFieldDelegate> d) { setDelegate(d); }, false);
}

TextField::TextField(const gfx::Rect& frame) : TextField() { setFrame(frame); }

void TextField::setText(std::string text) {
    editor_.setText(std::move(text));
    invalidateIntrinsicContentSize();
    followCaret();
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    attributedPlaceholder_.reset();
    invalidateIntrinsicContentSize();
}

void TextField::setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder) {
    // The plain string is kept too, so placeholder() and the size, which measures
    // shownPlaceholder, match the attributed text.
    placeholder_ = placeholder ? placeholder->string() : std::string();
    attributedPlaceholder_ = std::move(placeholder);
    invalidateIntrinsicContentSize();
}

void TextField::setFont(const gfx::Font& font) {
    font_ = font;
    invalidateIntrinsicContentSize();
    followCaret();
}

void TextField::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    invalidateIntrinsicContentSize();
}

EditableText::ShouldChange TextField::shouldChange() {
    // The delegate is fetched at each call, so with none set or its weak pointer expired every
    // change is allowed.
    return [this](TextRange range, const std::string& replacement) {
        auto d = delegate();
        return !d || d->textFieldShouldChangeCharactersInRange(*this, range, replacement);
    };
}

void TextField::textDidChange() {
    invalidateIntrinsicContentSize();
    followCaret();
    sendActions(ControlEvent::editingChanged);
}

void TextField::insertText(const std::string& text) {
    if (editor_.replaceSelection(text, shouldChange())) textDidChange();
}

void TextField::typeCharacters(const std::vector<std::string_view>& characters) {
    if (editor_.typeCharacters(characters, shouldChange())) textDidChange();
}

void TextField::deleteBackward() {
    if (editor_.deleteBackward(shouldChange())) textDidChange();
}

void TextField::deleteForward() {
    if (editor_.deleteForward(shouldChange())) textDidChange();
}

bool TextField::moveCaret(Key key) {
    if (!editor_.moveCaret(key)) return false;
    followCaret();
    setNeedsDisplay();
    return true;
}

void TextField::setSelectedRange(TextRange range) {
    editor_.setSelectedRange(range);
    followCaret();
    setNeedsDisplay();
}

// Without a delegate the action is sent; a delegate returning false suppresses it, and focus is
// not resigned here either way.
void TextField::returnKeyPressed() {
    auto d = delegate();
    if (!d || d->textFieldShouldReturn(*this)) sendActions(ControlEvent::editingDidEndOnExit);
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate is asked only while the field can become first responder; a refusal stops
    // before the keyboard is involved.
    if (auto d = delegate(); d && canBecomeFirstResponder() && !d->textFieldShouldBeginEditing(*this)) return false;
    return Keyboard::becomeFirstResponder(*this);
}

bool TextField::canResignFirstResponder() const {
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
    // The part of a long line around the caret shows now.
    followCaret();
    setNeedsDisplay();
    // The delegate hears first, then editingDidBegin targets, then the keyboard takes the field as
    // its input.
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
    Keyboard::inputBegan(*this, *this);
}

void TextField::didResignFirstResponder() {
    // Nobody editing it, a long line shows its start.
    followCaret();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::editingDidEnd);
    Keyboard::inputEnded(*this);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    // Any ended touch focuses an enabled field, after Control has handled the touch.
    if (isEnabled()) becomeFirstResponder();
}

gfx::Rect TextField::textRect() const {
    double inset = borderStyle_ == BorderStyle::none ? 0 : kRoundedInset;
    double line = font_.lineHeight();
    // Example: bounds 200×30 with a border and line height 20 give {7, 5, 186, 20}; a field
    // narrower than its insets gets width 0.
    return {inset, (bounds().height() - line) / 2, std::max(0.0, bounds().width() - 2 * inset), line};
}

TextExcerpt TextField::excerpt() const {
    // The selection's first byte stands for the caret.
    return TextExcerpt::around(text(), isFirstResponder() ? editor_.selectionBytes().first : 0, kShownBytes);
}

const gfx::UnwrappedText& TextField::laidOut() const {
    const TextExcerpt shown = excerpt();
    const std::string_view visible = std::string_view(text()).substr(shown.start, shown.end - shown.start);
    gfx::TextAttributes attributes;
    attributes.font = font_;
    attributes.color = isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.alpha * 0.5);
    if (secure_) {
        std::string bullets;
        for (std::size_t i = UTF16Text::graphemeCount(visible); i > 0; --i) bullets += "\u2022";
        // Bullets carry none of the hidden text's direction, so they are laid out natural.
        laidOut_.update(bullets, attributes, gfx::WritingDirection::natural);
    } else {
        laidOut_.update(visible, attributes, shown.direction(text()));
    }
    return laidOut_;
}

std::size_t TextField::shownOffset(std::size_t byte) const {
    const TextExcerpt shown = excerpt();
    const std::size_t offset = shown.clamp(byte);
    // Bullets stand one for each character.
    return secure_ ? UTF16Text::graphemeCount(std::string_view(text()).substr(shown.start, offset)) * 3 : offset;
}

gfx::Point TextField::lineOrigin(const gfx::UnwrappedText& line) const {
    const gfx::Rect box = textRect();
    const double spare = box.width() - line.width();
    // A line wider than the box ignores alignment and is placed by the scroll offset alone.
    if (spare < 0) return {box.minX() - scrollOffset_, box.minY()};
    // As pango aligns a paragraph: the natural side of a right-to-left one is its right, and its right is its left.
    const bool rightToLeft = line.isRightToLeft();
    const bool right = alignment_ == gfx::TextAlignment::right ? !rightToLeft : rightToLeft;
    return {box.minX() + (alignment_ == gfx::TextAlignment::center ? spare / 2 : right ? spare : 0), box.minY()};
}

void TextField::followCaret() {
    const gfx::UnwrappedText& line = laidOut();
    const double box = textRect().width();
    const double width = line.width();
    // A line that fits never scrolls, and caretInBox_ and shownStart_ are left as they were.
    if (width <= box) {
        scrollOffset_ = 0;
        return;
    }
    const bool editing = isFirstResponder();
    const double caret = line.caretRect(shownOffset(editing ? editor_.selectionBytes().first : 0)).minX();
    // Editing, the line stays where it is while the caret is in view; when another part of the text is laid out, the
    // caret keeps its place in the box instead. Nobody editing, the line shows the text's start. Either way it moves
    // just enough to show the caret, and never shows blank past either end.
    const std::size_t shownStart = excerpt().start;
    double offset = !editing ? 0 : shownStart == shownStart_ ? scrollOffset_ : caret - caretInBox_;
    offset = std::clamp(offset, caret - box, caret);
    // Clamped last to 0..width−box, so no blank shows past either end even where the caret clamp
    // went below 0.
    offset = std::clamp(offset, 0.0, width - box);
    scrollOffset_ = offset;
    caretInBox_ = caret - offset;
    shownStart_ = shownStart;
}

gfx::Rect TextField::caretRect() const {
    if (text().empty()) {
        gfx::TextOptions options;
        options.alignment = alignment_;
        // An empty field has nothing laid out, so Caret::rect places the caret in the text
        // rectangle by alignment.
        return Caret::rect({}, 0, textRect(), options, font_);
    }
    const gfx::UnwrappedText& line = laidOut();
    const gfx::Point origin = lineOrigin(line);
    // Offset by the same origin draw uses, so the rectangle matches the drawn caret.
    return line.caretRect(shownOffset(editor_.selectionBytes().first)).offsetBy(origin.x, origin.y);
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    followCaret();
}

std::string TextField::shownPlaceholder() const {
    const TextExcerpt start = TextExcerpt::around(placeholder_, 0, kShownBytes);
    // With caret 0 the window starts at 0, so this is at most the placeholder's first kShownBytes,
    // ended on a character boundary.
    return placeholder_.substr(0, start.end);
}

gfx::Size TextField::intrinsicContentSize() const {
    gfx::TextAttributes attributes;
    attributes.font = font_;
    const double width =
        text().empty() ? gfx::AttributedString(shownPlaceholder(), attributes).size().width : laidOut().width();
    double extra = borderStyle_ == BorderStyle::none ? 0 : 2 * kRoundedInset;
    double height = font_.lineHeight() + (borderStyle_ == BorderStyle::roundedRect ? kRoundedExtraHeight : 0);
    // Example: line height 20 with roundedRect gives height 34, and 14 is added to the width.
    return {std::ceil(width + extra), std::ceil(height)};
}

void TextField::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    gfx::Rect box{{0, 0}, bounds().size};
    if (borderStyle_ == BorderStyle::roundedRect) {
        canvas.fill(gfx::Path::roundedRect(box, 5), gfx::Color::whiteColor());
        // Strokes are centred on the path, so the 0.25 and 0.5 insets keep the 0.5- and 1-point
        // lines inside the bounds.
        canvas.stroke(gfx::Path::roundedRect(box.insetBy(0.25, 0.25), 5), kBorderColor, 0.5);
    } else if (borderStyle_ == BorderStyle::line) {
        canvas.stroke(gfx::Path::rect(box.insetBy(0.5, 0.5)), gfx::Color::black(), 1);
    }
    gfx::TextOptions options;
    options.alignment = alignment_;
    options.numberOfLines = 1;
    if (text().empty()) {
        gfx::TextAttributes attributes;
        attributes.font = font_;
        if (attributedPlaceholder_) {
            // An attributed placeholder keeps its own attributes; a plain one gets the font and
            // kPlaceholderColor, and an empty one draws nothing.
            canvas.drawText(attributedPlaceholder_->truncated(kShownBytes), textRect(), options);
        } else if (!placeholder_.empty()) {
            attributes.color = kPlaceholderColor;
            canvas.drawText(gfx::AttributedString(shownPlaceholder(), attributes), textRect(), options);
        }
        if (isFirstResponder()) Caret::draw(canvas, {}, 0, 0, textRect(), options, font_, tintColor());
        return;
    }
    const gfx::Rect area = textRect();
    const gfx::UnwrappedText& line = laidOut();
    const gfx::Point origin = lineOrigin(line);
    // A line longer than the field shows only its part in the text rectangle, never under the border; the caret may
    // stand on the rectangle's edge.
    canvas.save();
    canvas.clipToRect({area.minX(), 0, area.width(), bounds().height()});
    canvas.drawText(line, origin);
    const auto [first, last] = editor_.selectionBytes();
    const gfx::Rect from = line.caretRect(shownOffset(first)).offsetBy(origin.x, origin.y);
    if (isFirstResponder() && last > first) {
        const gfx::Rect to = line.caretRect(shownOffset(last)).offsetBy(origin.x, origin.y);
        Caret::draw(canvas, from, to, true, area, font_, tintColor());
    }
    canvas.restore();
    // Only a bare caret reaches here, drawn outside the text clip and held only by the bounds.
    if (!isFirstResponder() || last > first) return;
    canvas.save();
    canvas.clipToRect(box);
    Caret::draw(canvas, from, from, false, area, font_, tintColor());
    canvas.restore();
}

// Interface files set these keys; borderStyle takes one of the three names listed.
void TextField::describe(InterfaceClass<TextField>& c) {
    using B = BorderStyle;
    c.property("text", &TextField::setText);
    c.property("font", &TextField::setFont);
    c.property("textColor", &TextField::setTextColor);
    c.property("textAlignment", &TextField::setTextAlignment);
    c.property("placeholder", &TextField::setPlaceholder);
    c.property("borderStyle", &TextField::setBorderStyle, {{"none", B::none}, {"line", B::line}, {"roundedRect", B::roundedRect}});
    c.property("secureTextEntry", &TextField::setSecureTextEntry);
}

}  // namespace velk::ui
