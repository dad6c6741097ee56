#pragma once
#include <functional>
#include <memory>

#include <velk/ui/VectorAnimation.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

// Plays a vector animation. The frame on screen follows the main run loop's clock: whenever the
// view is drawn, it draws the frame due at that moment. Scale-to-fill (and aspect-fill) render the
// animation large enough to cover the view, keeping its proportions, and crop what overflows.
class AnimationView : public View {
public:
    enum class LoopMode { playOnce, loop };
    using Completion = std::function<void(bool finished)>;

    AnimationView();
    explicit AnimationView(const gfx::Rect& frame);
    ~AnimationView() override;

    std::string className() const override { return "AnimationView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<AnimationView>& c);

    const std::shared_ptr<VectorAnimation>& animation() const { return animation_; }
    // Stops and shows the first frame; none empties the view.
    void setAnimation(std::shared_ptr<VectorAnimation> animation);
    LoopMode loopMode() const { return loopMode_; }
    void setLoopMode(LoopMode mode) { loopMode_ = mode; }

    // From the start; a played-once animation calls the completion when it ends.
    void play(Completion completion = {});
    // Keeps the current frame.
    void pause();
    // Back to the first frame.
    void stop();
    bool isAnimationPlaying() const;
    bool isAnimatingContent() const override { return playing_ && animation_; }
    // The frame due now.
    double currentFrame() const;

    gfx::Size intrinsicContentSize() const override;
    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    double elapsed() const;

    std::shared_ptr<VectorAnimation> animation_;
    LoopMode loopMode_ = LoopMode::playOnce;
    bool playing_ = false;
    double startedAt_ = 0;
    double pausedAt_ = 0;  // seconds into the animation when not playing
    std::uint64_t endTimer_ = 0;
};

}  // namespace velk::ui
