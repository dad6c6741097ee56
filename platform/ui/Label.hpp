#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <velk/gfx/AttributedString.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/TextOptions.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

// Read-only text: plain with one font and colour, or attributed. Drawn centred vertically in its bounds.
class Label : public View {
public:
    Label();
    explicit Label(const gfx::Rect& frame);
    std::string className() const override { return "Label"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<Label>& c);

    const std::string& text() const { return text_; }
    // Replaces any attributed text.
    void setText(std::string text);
    // Runs keep their own fonts and colours; text() becomes the plain string.
    const std::optional<gfx::AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<gfx::AttributedString> text);

    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    const gfx::Color& textColor() const { return textColor_; }
    void setTextColor(const gfx::Color& color);
    gfx::TextAlignment textAlignment() const { return options_.alignment; }
    void setTextAlignment(gfx::TextAlignment alignment);
    // 0 for as many lines as the text needs.
    int numberOfLines() const { return options_.numberOfLines; }
    void setNumberOfLines(int lines);
    gfx::LineBreakMode lineBreakMode() const { return options_.lineBreakMode; }
    void setLineBreakMode(gfx::LineBreakMode mode);
    // The width multi-line text wraps at for its intrinsic size (0: no wrapping).
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double width);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The text as drawn: the attributed text, or the plain text in the label's font and colour, cut after
    // kShownBytesPerLine bytes a line (one line's worth for a label of any number of lines): more is not read on a
    // screen, and laying it out costs seconds.
    gfx::AttributedString displayedText() const;
    static constexpr std::size_t kShownBytesPerLine = 1024;
    gfx::TextOptions textOptions() const { return options_; }

    std::string accessibilityLabel() const override { return text_; }
    gfx::Size intrinsicContentSize() const override;
    // A wrapping label without a preferred width wraps at the width layout gave it.
    void layoutSubviews() override;
    // The window took a new size: a wrapping label measures afresh from its whole text, as when first laid out,
    // since a width kept from a narrower window would hold it to that width.
    void windowDidResize();
    // Wrapped at size.width for multi-line labels, never wider than the text.
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    gfx::Size measure(double width) const;
    void textDidChange();

    std::string text_;
    std::optional<gfx::AttributedString> attributedText_;
    gfx::Font font_ = gfx::Font::systemFont(gfx::Font::kDefaultSize);
    gfx::Color textColor_ = gfx::Color::black();
    gfx::TextOptions options_{gfx::TextAlignment::natural, 1, gfx::LineBreakMode::byTruncatingTail};
    double preferredMaxLayoutWidth_ = 0;
    double wrapWidth_ = 0;  // the width the last layout gave a wrapping label
    // Sizes by wrapping width: a layout pass asks many times, the text is laid out once a width. Cleared on change.
    mutable std::vector<std::pair<double, gfx::Size>> measured_;
    mutable unsigned measuredFonts_ = 0;  // the font registry's generation they were measured with
    bool enabled_ = true;
};

}  // namespace velk::ui
