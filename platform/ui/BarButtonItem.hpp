#pragma once
#include <memory>
#include <optional>
#include <string>

#include <velk/base/Object.hpp>
#include <velk/gfx/Color.hpp>

namespace velk::ui {

// An entry of a toolbar: a titled button, a system button or a space.
class BarButtonItem : public base::Object {
public:
    enum class SystemItem { done, cancel, flexibleSpace, fixedSpace };
    enum class Style { plain, done };

    // The target is held weakly; the action selector gets the item as sender.
    explicit BarButtonItem(SystemItem item, const std::shared_ptr<base::Object>& target = nullptr, std::string action = {});
    BarButtonItem(std::string title, Style style, const std::shared_ptr<base::Object>& target, std::string action);

    std::string className() const override { return "BarButtonItem"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    Style style() const { return style_; }
    void setStyle(Style style) { style_ = style; }
    std::optional<SystemItem> systemItem() const { return systemItem_; }
    bool isFlexibleSpace() const { return systemItem_ == SystemItem::flexibleSpace; }
    bool isSpace() const { return isFlexibleSpace() || systemItem_ == SystemItem::fixedSpace; }
    // A fixed space's width.
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const std::optional<gfx::Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<gfx::Color> color) { tintColor_ = color; }
    const std::string& action() const { return action_; }

    // What a tap on the item does: the action goes to the target.
    void trigger();

private:
    std::string title_;
    Style style_ = Style::plain;
    std::optional<SystemItem> systemItem_;
    double width_ = 0;
    bool enabled_ = true;
    std::optional<gfx::Color> tintColor_;
    std::weak_ptr<base::Object> target_;
    std::string action_;
};

}  // namespace velk::ui
