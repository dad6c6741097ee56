#include <velk/ui/TextView.hpp>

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
    auto caret = editor_.selectionBytes();
    return TextExcerpt::around(editor_.text(), caret ? caret->first : 0, kShownBytes);
}

gfx::Size TextView::textSize() const {
    gfx::TextAttributes attributes;
    attributes.font = font_;
    double width = bounds().width() - inset_.left - inset_.right;
    const TextExcerpt shown = excerpt();
    gfx::Size size = shown.start == shown.end
                         ? gfx::Size{0, font_.lineHeight()}
                         : gfx::AttributedString(editor_.text().substr(shown.start, shown.end - shown.start), attributes)
                               .boundingSize(width);
    return {std::ceil(size.width), std::ceil(size.height)};
}

gfx::Size TextView::intrinsicContentSize() const {
    if (isScrollEnabled()) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    return {kNoIntrinsicMetric, textSize().height + inset_.top + inset_.bottom};
}

void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    setContentSize({bounds().width(), textSize().height + inset_.top + inset_.bottom});
}

void TextView::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    gfx::TextAttributes attributes;
    attributes.font = font_;
    attributes.color = textColor_;
    gfx::TextOptions options;
    options.alignment = alignment_;
    gfx::Rect area{inset_.left, inset_.top, bounds().width() - inset_.left - inset_.right, textSize().height};
    const TextExcerpt shown = excerpt();
    gfx::AttributedString drawn = shown.start == shown.end
                                      ? gfx::AttributedString()
                                      : gfx::AttributedString(editor_.text().substr(shown.start, shown.end - shown.start), attributes);
    canvas.drawText(drawn, area, options);
    if (!isFirstResponder()) return;
    const auto selection = editor_.selectionBytes().value_or(std::pair<std::size_t, std::size_t>{0, 0});
    Caret::draw(canvas, drawn, shown.clamp(selection.first), shown.clamp(selection.second), area, options, font_, tintColor());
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
