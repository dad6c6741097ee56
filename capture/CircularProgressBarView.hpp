#pragma once
#include <memory>
#include <string>

#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/View.hpp>

namespace velk {

// The recording limit running out: a white disc that a red sector sweeps clockwise from the top.
class CircularProgressBarView : public ui::View {
public:
    explicit CircularProgressBarView(const gfx::Rect& frame);

    std::string className() const override { return "CircularProgressBarView"; }

    const std::shared_ptr<ui::ShapeLayer> circleLayer = std::make_shared<ui::ShapeLayer>();
    const std::shared_ptr<ui::ShapeLayer> progressLayer = std::make_shared<ui::ShapeLayer>();

    // Fills the red sector linearly over `duration` seconds; it stays full afterwards.
    void progressAnimation(double duration);

private:
    // Both layers on one arc around the frame's middle, built once from the frame given at creation.
    void createCircularPath();
};

}  // namespace velk
