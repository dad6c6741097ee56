#pragma once
#include <velk/ui/View.hpp>

namespace velk {

// The picture of the survey slider's thumb: an orange square (rounded by its user) with an orange dot of
// 12 x 12 points in its middle.
class ThumbView : public ui::View {
public:
    static constexpr double kDotSize = 12;

    ThumbView();
    explicit ThumbView(const gfx::Rect& frame);

    std::string className() const override { return "ThumbView"; }

    static gfx::Color orange();

private:
    void addDot();
};

}  // namespace velk
