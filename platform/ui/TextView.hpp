#pragma once
#include <memory>
#include <string>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/TextOptions.hpp>
#include <velk/gfx/TextAlignment.hpp>
#include <velk/gfx/WrappedText.hpp>
#include <velk/ui/EditableText.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextInput.hpp>
#include <velk/ui/TextViewDelegate.hpp>

namespace velk::ui {

// Several lines of editable text that scroll when they outgrow the view. The return key types a line break.
class TextView : public ScrollView, public TextInput {
public:
    TextView();
    explicit TextView(const gfx::Rect& frame);

    std::string className() const override { return "TextView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<TextView>& c);

    const std::string& text() const { return editor_.text(); }
    // No delegate question; the caret goes to the end.
    void setText(std::string text);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color) { textColor_ = color; }
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment) { alignment_ = alignment; }
    // Between the bounds and the text.
    const gfx::EdgeInsets& textContainerInset() const { return inset_; }
    void setTextContainerInset(const gfx::EdgeInsets& inset);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    TextRange selectedRange() const { return editor_.selectedRange(); }
    void setSelectedRange(TextRange range);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);
    std::shared_ptr<View> inputAccessoryView() const override { return accessory_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }

    void insertText(const std::string& text) override;
    void typeCharacters(const std::vector<std::string_view>& characters) override;
    void deleteBackward() override;
    void deleteForward() override;
    void returnKeyPressed() override;
    bool moveCaret(Key key) override;
    std::string selectedText() const override { return editor_.selectedText(); }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

    std::string accessibilityLabel() const override { return text(); }
    // None while it scrolls; otherwise as tall as its text at its width.
    gfx::Size intrinsicContentSize() const override;
    // Where the caret stands, in the content's coordinates.
    gfx::Rect caretRect() const;
    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    EditableText::ShouldChange shouldChange();
    void textDidChange();
    void caretMoved();
    // An edit or a key scrolls the caret into view.
    void showCaret();
    void scrollToCaret();
    double textHeight() const;
    double textWidth() const;
    // Where `lines` (laidOut()) are drawn, in the content's coordinates.
    gfx::Rect textArea(const gfx::WrappedText& lines) const;
    // The text as laid out now: all of a text of a few pages, the pages around the caret of a longer one, kept from
    // one change to the next so that a key lays out only the lines around it.
    gfx::WrappedText& laidOut() const;
    // Where the caret stands before a byte of the text laid out as `lines` (laidOut()), in the content's coordinates.
    gfx::Rect caretRect(gfx::WrappedText& lines, std::size_t byte) const;

    EditableText editor_;
    gfx::Font font_ = gfx::Font::systemFont(12);
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::natural;
    gfx::EdgeInsets inset_{8, 5, 8, 5};
    bool editable_ = true;
    bool caretToShow_ = false;
    mutable gfx::WrappedText laidOut_;
    std::weak_ptr<TextViewDelegate> delegate_;
    std::shared_ptr<View> accessory_;
};

}  // namespace velk::ui
