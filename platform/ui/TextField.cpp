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

void TextField::returnKeyPressed() {
    auto d = delegate();
    if (!d || d->textFieldShouldReturn(*this)) sendActions(ControlEvent::editingDidEndOnExit);
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (auto d = delegate(); d && canBecomeFirstResponder() && !d->textFieldShouldBeginEditing(*this)) return false;
    return Keyboard::becomeFirstResponder(*this);
}

bool TextField::canResignFirstResponder() const {
    auto d = delegate();
    return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::editingDidBegin);
    Keyboard::inputBegan(*this, *this);
}

void TextField::didResignFirstResponder() {
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::editingDidEnd);
    Keyboard::inputEnded(*this);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    if (isEnabled()) becomeFirstResponder();
}

gfx::Rect TextField::textRect() const {
    double inset = borderStyle_ == BorderStyle::none ? 0 : kRoundedInset;
    double line = font_.lineHeight();
    return {inset, (bounds().height() - line) / 2, std::max(0.0, bounds().width() - 2 * inset), line};
}

TextExcerpt TextField::excerpt() const { return TextExcerpt::around(text(), editor_.selectionBytes().first, kShownBytes); }

TextField::Line TextField::shownLine() const {
    gfx::TextAttributes attributes;
    attributes.font = font_;
    attributes.color = isEnabled() ? textColor_ : textColor_.withAlpha(textColor_.alpha * 0.5);
    const TextExcerpt shown = excerpt();
    const std::string_view visible = std::string_view(text()).substr(shown.start, shown.end - shown.start);
    // Where the selection falls in what is shown: bullets stand one for each character.
    auto shownOffset = [&](std::size_t offset) {
        offset = shown.clamp(offset);
        return secure_ ? UTF16Text::graphemeCount(visible.substr(0, offset)) * 3 : offset;
    };
    std::string drawn(visible);
    if (secure_) {
        drawn.clear();
        for (std::size_t i = UTF16Text::graphemeCount(visible); i > 0; --i) drawn += "\u2022";
    }
    Line line{gfx::AttributedString(drawn, attributes), {}, 0, 0};
    line.options.alignment = alignment_;
    line.options.numberOfLines = 1;
    if (!secure_) line.options.direction = shown.direction(text());
    const auto [first, last] = editor_.selectionBytes();
    line.first = shownOffset(first);
    line.last = shownOffset(last);
    return line;
}

bool TextField::fits(const Line& line) const {
    return line.text.isEmpty() || line.text.boundingSize(0, line.options).width <= textRect().width();
}

gfx::Rect TextField::lineRect(const Line& line) const {
    const gfx::Rect box = textRect();
    // Laid out without a width, a line is not wrapped.
    return fits(line) ? box : gfx::Rect{box.minX() - scrollOffset_, box.minY(), 0, box.height()};
}

void TextField::followCaret() {
    const Line line = shownLine();
    if (fits(line)) {
        scrollOffset_ = 0;
        return;
    }
    const double box = textRect().width();
    const double width = line.text.boundingSize(0, line.options).width;
    const double caret = line.text.caretRect(line.first, 0, line.options).minX();
    // The line stays where it is while the caret is in view; when another part of the text is laid out, the caret
    // keeps its place in the box instead. Otherwise the line moves just enough to show the caret, and never shows
    // blank past either end.
    const std::size_t shownStart = excerpt().start;
    double offset = shownStart == shownStart_ ? scrollOffset_ : caret - caretInBox_;
    offset = std::clamp(offset, caret - box, caret);
    offset = std::clamp(offset, 0.0, width - box);
    scrollOffset_ = offset;
    caretInBox_ = caret - offset;
    shownStart_ = shownStart;
}

gfx::Rect TextField::caretRect() const {
    if (text().empty()) {
        gfx::TextOptions options;
        options.alignment = alignment_;
        return Caret::rect({}, 0, textRect(), options, font_);
    }
    const Line line = shownLine();
    return Caret::rect(line.text, line.first, lineRect(line), line.options, font_);
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    followCaret();
}

std::string TextField::shownPlaceholder() const {
    const TextExcerpt start = TextExcerpt::around(placeholder_, 0, kShownBytes);
    return placeholder_.substr(0, start.end);
}

gfx::Size TextField::intrinsicContentSize() const {
    gfx::TextAttributes attributes;
    attributes.font = font_;
    const TextExcerpt shown = excerpt();
    const std::string measured = text().empty() ? shownPlaceholder() : text().substr(shown.start, shown.end - shown.start);
    double width = gfx::AttributedString(measured, attributes).size().width;
    double extra = borderStyle_ == BorderStyle::none ? 0 : 2 * kRoundedInset;
    double height = font_.lineHeight() + (borderStyle_ == BorderStyle::roundedRect ? kRoundedExtraHeight : 0);
    return {std::ceil(width + extra), std::ceil(height)};
}

void TextField::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    gfx::Rect box{{0, 0}, bounds().size};
    if (borderStyle_ == BorderStyle::roundedRect) {
        canvas.fill(gfx::Path::roundedRect(box, 5), gfx::Color::whiteColor());
        canvas.stroke(gfx::Path::roundedRect(box.insetBy(0.25, 0.25), 5), kBorderColor, 0.5);
    } else if (borderStyle_ == BorderStyle::line) {
        canvas.stroke(gfx::Path::rect(box.insetBy(0.5, 0.5)), gfx::Color::black(), 1);
    }
    gfx::TextOptions options;
    options.alignment = alignment_;
    options.numberOfLines = 1;
    gfx::TextAttributes attributes;
    attributes.font = font_;
    if (text().empty()) {
        if (attributedPlaceholder_) {
            canvas.drawText(attributedPlaceholder_->truncated(kShownBytes), textRect(), options);
        } else if (!placeholder_.empty()) {
            attributes.color = kPlaceholderColor;
            canvas.drawText(gfx::AttributedString(shownPlaceholder(), attributes), textRect(), options);
        }
        if (isFirstResponder()) Caret::draw(canvas, {}, 0, 0, textRect(), options, font_, tintColor());
        return;
    }
    const Line line = shownLine();
    const gfx::Rect area = lineRect(line);
    // A line longer than the field shows only its part in the box, caret included.
    canvas.save();
    canvas.clipToRect({0, 0, bounds().width(), bounds().height()});
    canvas.drawText(line.text, area, line.options);
    if (isFirstResponder()) Caret::draw(canvas, line.text, line.first, line.last, area, line.options, font_, tintColor());
    canvas.restore();
}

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
