/*
 * Implements a scrolling multi-line text view over an EditableText: TextInput edits ask the
 * delegate through shouldChange, and an accepted change resizes, schedules a scroll to the caret
 * and tells the delegate. laidOut wraps only a kShownBytes window around the caret into the
 * mutable WrappedText cache, settling lines down to the visible bottom. Scrolling to the caret
 * waits for layoutSubviews through caretToShow_, and layoutSubviews also sets the content size
 * from the text height; with scrolling off that height becomes the intrinsic size instead.
 */
#include <velk/ui/TextView.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/ui/Caret.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/TextExcerpt.hpp>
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
    // The cached lines belong to the old text and are dropped.
    laidOut_.reset();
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
    // The same object also serves as the scroll view's delegate.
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
    // No control event is sent; the delegate hears of each accepted edit.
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
    // Key moves scroll to the caret; setSelectedRange below only redraws.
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

// Return inserts a newline through insertText, so the delegate's change question sees "\n" and
// nothing resigns focus.
void TextView::returnKeyPressed() { insertText("\n"); }

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    // The delegate is asked only when canBecomeFirstResponder holds.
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
    // Only an editable view takes focus on a touch, after ScrollView has handled it.
    if (editable_) becomeFirstResponder();
}

double TextView::textWidth() const { return bounds().width() - inset_.left - inset_.right; }

gfx::WrappedText& TextView::laidOut() const {
    const std::string& text = editor_.text();
    TextExcerpt shown = TextExcerpt::around(text, editor_.selectionBytes().first, kShownBytes);
    // From where a line laid out already starts, the lines after it are kept.
    if (shown.start > 0) shown.start = laidOut_.lineStart(shown.start);
    gfx::TextAttributes attributes;
    attributes.font = font_;
    attributes.color = textColor_;
    gfx::TextOptions options;
    options.alignment = alignment_;
    options.direction = shown.direction(text);
    // What shows is settled; lines a change moved below it are laid out again when scrolled to.
    const double bottom = isScrollEnabled() ? contentOffset().y + bounds().height() - inset_.top
                                            : std::numeric_limits<double>::infinity();
    laidOut_.update(text, shown.start, shown.end, attributes, textWidth(), options, bottom);
    return laidOut_;
}

// Ceiled so sizes land on whole points.
double TextView::textHeight() const { return std::ceil(laidOut().height()); }

gfx::Size TextView::intrinsicContentSize() const {
    if (isScrollEnabled()) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    // Example: text height 123.4 ceils to 124, and insets of 8 each give 140.
    return {kNoIntrinsicMetric, textHeight() + inset_.top + inset_.bottom};
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    // The content width equals the bounds, so only vertical scrolling happens; the height follows
    // each layout.
    setContentSize({bounds().width(), textHeight() + inset_.top + inset_.bottom});
    if (caretToShow_ && isScrollEnabled() && isFirstResponder()) scrollToCaret();
    // Cleared every time, so a request made while not editing or not scrolling is dropped rather
    // than kept for later.
    caretToShow_ = false;
}

gfx::Rect TextView::caretRect(gfx::WrappedText& lines, std::size_t byte) const {
    if (editor_.text().empty()) {
        gfx::TextOptions options;
        options.alignment = alignment_;
        return Caret::rect({}, 0, textArea(lines), options, font_);
    }
    // Lines are positioned from the inset origin, as draw places them.
    return lines.caretRect(byte).offsetBy(inset_.left, inset_.top);
}

gfx::Rect TextView::caretRect() const { return caretRect(laidOut(), editor_.selectionBytes().first); }

gfx::Rect TextView::textArea(const gfx::WrappedText& lines) const {
    return {inset_.left, inset_.top, textWidth(), std::ceil(lines.height())};
}

void TextView::scrollToCaret() {
    // The least move that shows the caret's line with the inset around it.
    const gfx::Rect caret = caretRect();
    const double height = bounds().height();
    gfx::Point offset = contentOffset();
    // Example: offset 0, height 400, caret maxY 420 and bottom inset 8 give offset 28; the top
    // check runs second, so the caret's top wins when both checks apply.
    if (caret.maxY() + inset_.bottom > offset.y + height) offset.y = caret.maxY() + inset_.bottom - height;
    if (caret.minY() - inset_.top < offset.y) offset.y = caret.minY() - inset_.top;
    // Held within the scroll view's limits, so a caret near either end never scrolls past the
    // content.
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    if (!(offset == contentOffset())) setContentOffset(offset);
}

void TextView::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    // Laid out once for the frame: each call works out the shown part of the text again.
    gfx::WrappedText& lines = laidOut();
    canvas.drawText(lines, {inset_.left, inset_.top});
    // A view not being edited draws no caret or selection.
    if (!isFirstResponder()) return;
    const auto [first, last] = editor_.selectionBytes();
    const gfx::Rect from = caretRect(lines, first);
    const gfx::Rect to = last > first ? caretRect(lines, last) : from;
    // An empty selection passes the caret as both ends with the flag false.
    Caret::draw(canvas, from, to, last > first, textArea(lines), font_, tintColor());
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
