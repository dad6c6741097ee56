#pragma once
#include <velk/ui/Label.hpp>

namespace velk {

// The value label under a survey slider's thumb: the label's text, then a small pointer below its bottom edge.
class TooltipLabel : public ui::Label {
public:
    static constexpr double kPointerSize = 8;

    std::string className() const override { return "TooltipLabel"; }
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;
};

}  // namespace velk
