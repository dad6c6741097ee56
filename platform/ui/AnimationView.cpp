/*
 * Keeps playback as a start time while playing and as a paused offset otherwise, so elapsed()
 * gives seconds into the animation without per-frame state. Each draw renders the frame due at
 * that moment, sized by the content mode and the canvas scale. play, pause and stop all go through
 * pause, which cancels the one-shot end timer that play schedules in playOnce mode.
 */
#include <velk/ui/AnimationView.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

AnimationView::AnimationView() = default;

AnimationView::AnimationView(const gfx::Rect& frame) : AnimationView() { setFrame(frame); }

// Cancels a pending end timer, whose callback captures this.
AnimationView::~AnimationView() { pause(); }

void AnimationView::setAnimation(std::shared_ptr<VectorAnimation> animation) {
    stop();
    animation_ = std::move(animation);
    invalidateIntrinsicContentSize();
}

double AnimationView::elapsed() const {
    // For example, playing since clock time 10.0 and drawn at 12.5 gives 2.5. When not playing,
    // the stored offset is returned.
    return playing_ ? base::RunLoop::main().clock().now() - startedAt_ : pausedAt_;
}

void AnimationView::play(Completion completion) {
    // Stopping first makes a second play start from zero and cancels the earlier end timer, so the
    // earlier completion never runs.
    stop();
    if (!animation_) {
        if (completion) completion(false);
        return;
    }
    playing_ = true;
    startedAt_ = base::RunLoop::main().clock().now();
    setNeedsDisplay();  // its first frame, whose turn asks for the next ones
    if (loopMode_ == LoopMode::playOnce) {
        endTimer_ = base::RunLoop::main().asyncAfter(animation_->duration(), [this, completion] {
            // Cleared so that a later pause does not try to cancel a timer that has already fired.
            endTimer_ = 0;
            // Held at the full duration, so currentFrame clamps to the last frame after the end.
            pausedAt_ = animation_->duration();
            playing_ = false;
            if (completion) completion(true);
        });
    }
}

void AnimationView::pause() {
    pausedAt_ = elapsed();
    playing_ = false;
    if (endTimer_) base::RunLoop::main().cancel(std::exchange(endTimer_, 0));
}

void AnimationView::stop() {
    pause();
    pausedAt_ = 0;
}

bool AnimationView::isAnimationPlaying() const { return playing_; }

double AnimationView::currentFrame() const {
    if (!animation_) return 0;
    double frames = animation_->totalFrames();
    double frame = elapsed() * animation_->frameRate();
    // A 60-frame animation at 30 frames per second, 2.5 seconds in, is at frame 75, which wraps to
    // 15 when looping.
    if (loopMode_ == LoopMode::loop) return std::fmod(frame, frames);
    // Not looping, the same frame 75 is held at 59.
    return std::min(frame, frames - 1);
}

gfx::Size AnimationView::intrinsicContentSize() const {
    return animation_ ? animation_->size() : gfx::Size{kNoIntrinsicMetric, kNoIntrinsicMetric};
}

void AnimationView::draw(gfx::Canvas& canvas, const gfx::Rect&) const {
    if (!animation_ || bounds().isEmpty()) return;
    gfx::Size natural = animation_->size();
    if (natural.width <= 0 || natural.height <= 0) return;
    double sx = bounds().width() / natural.width, sy = bounds().height() / natural.height;
    double factor = 1;
    switch (contentMode()) {
    case gfx::ContentMode::scaleToFill:
    // With a 100 by 50 animation in 200 by 200 bounds, sx is 2 and sy is 4. Fill uses 4, giving a
    // 400 by 200 box that is centred and cropped. Fit uses 2, giving 200 by 100.
    case gfx::ContentMode::scaleAspectFill: factor = std::max(sx, sy); break;
    case gfx::ContentMode::scaleAspectFit: factor = std::min(sx, sy); break;
    // Other content modes keep the natural size, still centred.
    default: break;
    }
    gfx::Rect box{0, 0, natural.width * factor, natural.height * factor};
    box = box.offsetBy(bounds().midX() - box.width() / 2, bounds().midY() - box.height() / 2);
    // Renders in device pixels, never below one pixel per point, rounding each side up to whole
    // pixels.
    double scale = std::max(canvas.scale(), 1.0);
    gfx::Image frame = animation_->render(currentFrame(), static_cast<int>(std::ceil(box.width() * scale)),
                                          static_cast<int>(std::ceil(box.height() * scale)), scale);
    // save and restore keep the clip from reaching whatever is drawn after this view.
    canvas.save();
    canvas.clipToRect(bounds());
    canvas.drawImage(frame, box);
    canvas.restore();
}

void AnimationView::describe(InterfaceClass<AnimationView>& c) {
    c.property("loopMode", &AnimationView::setLoopMode, {{"playOnce", LoopMode::playOnce}, {"loop", LoopMode::loop}});
}

}  // namespace velk::ui
