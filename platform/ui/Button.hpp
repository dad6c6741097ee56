#pragma once
#include <map>
#include <optional>
#include <string>

#include <velk/gfx/Image.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>

namespace velk::ui {

// A tappable control showing a title and/or an image per state over an optional background image.
// Per-state values fall back to the normal state's.
class Button : public Control {
public:
    // A system button's title takes the tint colour; a custom one's is white unless set.
    enum class ButtonType { custom, system };
    enum class HorizontalAlignment { center, left, right, fill };

    explicit Button(ButtonType type = ButtonType::custom);
    explicit Button(const gfx::Rect& frame, ButtonType type = ButtonType::custom);
    std::string className() const override { return "Button"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<Button>& c);

    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type);

    void setTitle(std::optional<std::string> title, ControlState state = ControlState::normal);
    std::optional<std::string> title(ControlState state) const;
    std::string currentTitle() const;
    void setTitleColor(std::optional<gfx::Color> color, ControlState state = ControlState::normal);
    gfx::Color titleColor(ControlState state) const;
    void setImage(std::optional<gfx::Image> image, ControlState state = ControlState::normal);
    std::optional<gfx::Image> image(ControlState state) const;
    void setBackgroundImage(std::optional<gfx::Image> image, ControlState state = ControlState::normal);
    std::optional<gfx::Image> backgroundImage(ControlState state) const;

    // The label and image view the button lays out; set fonts and looks on them.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    gfx::EdgeInsets contentEdgeInsets() const { return contentEdgeInsets_; }
    void setContentEdgeInsets(const gfx::EdgeInsets& insets);
    gfx::EdgeInsets titleEdgeInsets() const { return titleEdgeInsets_; }
    void setTitleEdgeInsets(const gfx::EdgeInsets& insets);
    gfx::EdgeInsets imageEdgeInsets() const { return imageEdgeInsets_; }
    void setImageEdgeInsets(const gfx::EdgeInsets& insets);
    HorizontalAlignment contentHorizontalAlignment() const { return alignment_; }
    void setContentHorizontalAlignment(HorizontalAlignment alignment);

    std::string accessibilityLabel() const override { return currentTitle(); }
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;
    void tintColorDidChange() override;

protected:
    void stateDidChange() override;

private:
    template <class V>
    static std::optional<V> lookup(const std::map<ControlState, V>& values, ControlState state);
    // Puts the current state's title, colour and image into the subviews.
    void refresh();
    gfx::Size contentSize() const;

    ButtonType type_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, gfx::Color> titleColors_;
    std::map<ControlState, gfx::Image> images_;
    std::map<ControlState, gfx::Image> backgroundImages_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    gfx::EdgeInsets contentEdgeInsets_;
    gfx::EdgeInsets titleEdgeInsets_;
    gfx::EdgeInsets imageEdgeInsets_;
    HorizontalAlignment alignment_ = HorizontalAlignment::center;
};

}  // namespace velk::ui
