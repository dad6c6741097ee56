#pragma once
#include <functional>
#include <string>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>

namespace velk::ui {

// One button of an alert: a title, a style and what happens once the alert has gone.
class VELK_EXPORT AlertAction : public base::Object {
public:
    enum class Style { defaultStyle, cancel, destructive };
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(std::string title, Style style, Handler handler = {})
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

    std::string className() const override { return "AlertAction"; }
    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const Handler& handler() const { return handler_; }

private:
    std::string title_;
    Style style_;
    Handler handler_;
    bool enabled_ = true;
};

}  // namespace velk::ui
