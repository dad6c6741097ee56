#pragma once
#include <memory>
#include <optional>
#include <string>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/TextAlignment.hpp>
#include <velk/gfx/TextOptions.hpp>
#include <velk/gfx/UnwrappedText.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/EditableText.hpp>
#include <velk/ui/TextFieldDelegate.hpp>
#include <velk/ui/TextExcerpt.hpp>
#include <velk/ui/TextInput.hpp>

namespace velk::ui {

// One line of editable text. A tap makes it the first responder and raises the window's keyboard.
class TextField : public Control, public TextInput {
public:
    enum class BorderStyle { none, line, roundedRect };

    TextField();
    explicit TextField(const gfx::Rect& frame);

    std::string className() const override { return "TextField"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<TextField>& c);

    const std::string& text() const { return editor_.text(); }
    // No delegate question; the caret goes to the end.
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    const std::optional<gfx::AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<gfx::AttributedString> placeholder);
    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color) { textColor_ = color; }
    gfx::TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(gfx::TextAlignment alignment) { alignment_ = alignment; }
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    TextRange selectedRange() const { return editor_.selectedRange(); }
    void setSelectedRange(TextRange range);
    bool isEditing() const { return isFirstResponder(); }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<View> inputAccessoryView() const override { return accessory_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }

    void insertText(const std::string& text) override;
    void typeCharacters(const std::vector<std::string_view>& characters) override;
    void deleteBackward() override;
    void deleteForward() override;
    void returnKeyPressed() override;
    bool moveCaret(Key key) override;
    std::string selectedText() const override { return editor_.selectedText(); }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

    std::string accessibilityLabel() const override { return text(); }
    gfx::Size intrinsicContentSize() const override;
    // Where the caret stands, in the field's coordinates.
    gfx::Rect caretRect() const;
    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;

private:
    EditableText::ShouldChange shouldChange();
    void textDidChange();
    gfx::Rect textRect() const;
    // What is laid out of the text: around the caret while editing; its start otherwise, which a field nobody edits
    // shows. A line shows no more.
    TextExcerpt excerpt() const;
    std::string shownPlaceholder() const;
    // The text as laid out now (bullets for a secure entry), kept from one key to the next.
    const gfx::UnwrappedText& laidOut() const;
    // Where a byte of the text falls in what is laid out.
    std::size_t shownOffset(std::size_t byte) const;
    // Where the line's top-left is drawn: in the text rectangle as aligned while it fits; else moved left by the
    // scroll offset.
    gfx::Point lineOrigin(const gfx::UnwrappedText& line) const;
    // A line longer than the text rectangle scrolls so that the caret stays in view while editing, and shows the
    // text's start otherwise.
    void followCaret();

    EditableText editor_;
    std::string placeholder_;
    std::optional<gfx::AttributedString> attributedPlaceholder_;
    gfx::Font font_ = gfx::Font::systemFont(gfx::Font::kDefaultSize);
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextAlignment alignment_ = gfx::TextAlignment::natural;
    BorderStyle borderStyle_ = BorderStyle::none;
    bool secure_ = false;
    double scrollOffset_ = 0;  // how far a long line is moved left
    double caretInBox_ = 0;    // the caret's place in the text rectangle at the last move
    std::size_t shownStart_ = 0;  // where the part of the text laid out started then
    mutable gfx::UnwrappedText laidOut_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    std::shared_ptr<View> accessory_;
};

}  // namespace velk::ui
