#pragma once
#include <functional>
#include <vector>

#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::bench {

// The cairo calls a canvas makes on its own bitmap while it draws, kept to be made again, straight onto another
// bitmap: the floor of a frame, with nothing of ours left but the operations. Works in programs linked with the
// CairoLog wrappers (velk_bench_cairo_log in CMakeLists.txt), which see every such call our libraries make.
class CairoLog {
public:
    CairoLog();
    ~CairoLog();
    // Logs what `draw` does to a canvas of that size and scale, in place of what it held.
    void record(gfx::Size size, double scale, const std::function<void(gfx::Canvas&)>& draw);

    // Makes the logged calls onto the image's pixels, as they are: nothing cleared first.
    void replay(gfx::Image& target) const;
    // Makes them onto two bitmaps of its own in turn, the way a host that holds each frame until it has the next
    // makes the renderer draw: each time onto pixels last drawn two frames before.
    void replayInTurn();
    // The largest difference of a colour channel between `drawn` and the log made onto a cleared bitmap:
    // 0 when the log holds the whole of the frame.
    int differenceFrom(const gfx::Image& drawn) const;

    struct Call;
private:
    double scale_ = 1;
    std::vector<Call> calls_;
    gfx::Image scratch_;
    gfx::Image targets_[2];
    int turn_ = 0;
};

}  // namespace velk::bench
