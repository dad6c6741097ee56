#pragma once
#include <velk/base/Export.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::ui {

// The display: its size in points and its pixels per point. Configurable by the host and tests.
class VELK_EXPORT Screen {
public:
    static constexpr double kDefaultWidth = 390;
    static constexpr double kDefaultHeight = 844;
    static constexpr double kDefaultScale = 3;

    static Screen& main();

    gfx::Rect bounds() const { return {0, 0, size_.width, size_.height}; }
    double scale() const { return scale_; }
    void setSize(gfx::Size size) { size_ = size; }
    void setScale(double scale) { scale_ = scale; }

private:
    Screen() = default;
    gfx::Size size_{kDefaultWidth, kDefaultHeight};
    double scale_ = kDefaultScale;
};

}  // namespace velk::ui
