#include <velk/ui/TextView.hpp>

#include <algorithm>
#include <cmath>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/ui/Caret.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

namespace {

constexpr std::size_t kShownBytes = 8192;

}  // namespace

TextView::TextView() {
    // A file makes its owner (or another object) the text view's delegate.
    declareOutlet<TextViewDelegate>("delegate", [this](std::shared_ptr<TextViewDelegate> d) { setDelegate(d); }, false);
}

TextView::TextView(const gfx::Rect& frame) : TextView() { setFrame(frame); }

void TextView::setText(std::string text) {
    editor_.setText(std::move(text));
    invalidateIntrinsicContentSize();
}

void TextView::setFont(const gfx::Font& font) {
    font_ = font;
    invalidateIntrinsicContentSize();
}

void TextView::setTextContainerInset(const gfx::EdgeInsets& inset) {
    inset_ = inset;
    invalidateIntrinsicContentSize();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
}

EditableText::ShouldChange TextView::shouldChange() {
    return [this](TextRange range, const std::string& replacement) {
        auto d = delegate();
        return !d || d->textViewShouldChangeTextInRange(*this, range, replacement);
    };
}

void TextView::textDidChange() {
    invalidateIntrinsicContentSize();
    showCaret();
    if (auto d = delegate()) d->textViewDidChange(*this);
}

void TextView::insertText(const std::string& text) {
    if (editor_.replaceSelection(text, shouldChange())) textDidChange();
}

void TextView::typeCharacters(const std::vector<std::string_view>& characters) {
    if (editor_.typeCharacters(characters, shouldChange())) textDidChange();
}

void TextView::deleteBackward() {
    if (editor_.deleteBackward(shouldChange())) textDidChange();
}

void TextView::deleteForward() {
    if (editor_.deleteForward(shouldChange())) textDidChange();
}

bool TextView::moveCaret(Key key) {
    if (!editor_.moveCaret(key)) return false;
    caretMoved();
    showCaret();
    return true;
}

void TextView::setSelectedRange(TextRange range) {
    editor_.setSelectedRange(range);
    caretMoved();
}

void TextView::caretMoved() {
    // The pages shown of a long text follow the caret, and the content's height with them.
    if (editor_.text().size() > kShownBytes) invalidateIntrinsicContentSize();
    setNeedsDisplay();
}

void TextView::showCaret() {
    // At the next layout, once for many changes; asked for as a new size is, which solves no constraints again
    // unless the size changed.
    caretToShow_ = true;
    invalidateIntrinsicContentSize();
}

void TextView::returnKeyPressed() { insertText("\n"); }

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (auto d = delegate(); d && canBecomeFirstResponder() && !d->textViewShouldBeginEditing(*this)) return false;
    return Keyboard::becomeFirstResponder(*this);
}

bool TextView::canResignFirstResponder() const {
    auto d = delegate();
    return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    Keyboard::inputBegan(*this, *this);
}

void TextView::didResignFirstResponder() {
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
    Keyboard::inputEnded(*this);
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    ScrollView::touchesEnded(touches, event);
    if (editable_) becomeFirstResponder();
}

TextExcerpt TextView::excerpt() const {
    return TextExcerpt::around(editor_.text(), editor_.selectionBytes().first, kShownBytes);
}

gfx::AttributedString TextView::shownText(const TextExcerpt& shown) const {
    if (shown.start == shown.end) return {};
    gfx::TextAttributes attributes;
    attributes.font = font_;
    attributes.color = textColor_;
    return gfx::AttributedString(editor_.text().substr(shown.start, shown.end - shown.start), attributes);
}

gfx::TextOptions TextView::textOptions(const TextExcerpt& shown) const {
    gfx::TextOptions options;
    options.alignment = alignment_;
    options.direction = shown.direction(editor_.text());
    return options;
}

double TextView::textWidth() const { return bounds().width() - inset_.left - inset_.right; }

gfx::Size TextView::textSize() const {
    const TextExcerpt shown = excerpt();
    const gfx::AttributedString text = shownText(shown);
    gfx::Size size = text.isEmpty() ? gfx::Size{0, font_.lineHeight()} : text.boundingSize(textWidth(), textOptions(shown));
    return {std::ceil(size.width), std::ceil(size.height)};
}

gfx::Size TextView::intrinsicContentSize() const {
    if (isScrollEnabled()) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return {kNoIntrinsicMetric, textSize().height + inset_.top + inset_.bottom};
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    setContentSize({bounds().width(), textSize().height + inset_.top + inset_.bottom});
    if (caretToShow_ && isScrollEnabled() && isFirstResponder()) scrollToCaret();
    caretToShow_ = false;
}

gfx::Rect TextView::caretRect() const {
    const TextExcerpt shown = excerpt();
    return Caret::rect(shownText(shown), shown.clamp(editor_.selectionBytes().first), textArea(), textOptions(shown), font_);
}

gfx::Rect TextView::textArea() const { return {inset_.left, inset_.top, textWidth(), textSize().height}; }

void TextView::scrollToCaret() {
    // The least move that shows the caret's line with the inset around it.
    const gfx::Rect caret = caretRect();
    const double height = bounds().height();
    gfx::Point offset = contentOffset();
    if (caret.maxY() + inset_.bottom > offset.y + height) offset.y = caret.maxY() + inset_.bottom - height;
    if (caret.minY() - inset_.top < offset.y) offset.y = caret.minY() - inset_.top;
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    if (!(offset == contentOffset())) setContentOffset(offset);
}

void TextView::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    const TextExcerpt shown = excerpt();
    const gfx::AttributedString drawn = shownText(shown);
    const gfx::TextOptions options = textOptions(shown);
    const gfx::Rect area = textArea();
    canvas.drawText(drawn, area, options);
    if (!isFirstResponder()) return;
    const auto [first, last] = editor_.selectionBytes();
    Caret::draw(canvas, drawn, shown.clamp(first), shown.clamp(last), area, options, font_, tintColor());
}

void TextView::describe(InterfaceClass<TextView>& c) {
    c.property("text", &TextView::setText);
    c.property("font", &TextView::setFont);
    c.property("textColor", &TextView::setTextColor);
    c.property("textAlignment", &TextView::setTextAlignment);
    c.property("editable", &TextView::setEditable);
    c.property("textContainerInset", &TextView::setTextContainerInset);
}

}  // namespace velk::ui
