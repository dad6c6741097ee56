/*
 * Tests loading vector animations from JSON and playing them in an AnimationView, with frames read
 * from the fixture's clock and checked in rendered images. The sample document shows a red box
 * that moves from the left side to the right over one second. The last test loads animations over
 * HTTP from a local development server into an AnimationCache. It checks that a cached animation
 * is handed over at once, and that failed loads hand over null and leave nothing cached.
 */
#include <velk/ui/AnimationView.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include "devserver/DevServer.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Renderer.hpp>

namespace velk::ui {
namespace {

// Opaque red, used to compare pixels where the box is drawn; clear pixels are recognised by an
// alpha of zero.
const gfx::Color kRed = gfx::Color::rgba(1, 0, 0);

// The sample is found under VELK_SOURCE_DIR, or under the working directory when that variable is
// unset. A missing file gives an empty string, which fromJSON refuses, so the fixture's
// ASSERT_TRUE(box) catches it.
std::string movingBox() {
    const char* root = std::getenv("VELK_SOURCE_DIR");
    auto data = base::FileManager::defaultManager().contents(std::string(root ? root : ".") +
                                                             "/tests/platform/ui/resources/moving-box.json");
    return data ? *data : std::string();
}

class AnimationViewTest : public velk::testing::MainLoopFixture {
protected:
    std::shared_ptr<VectorAnimation> box = VectorAnimation::fromJSON(movingBox());
};

// 30 frames over a duration of 1 s is 30 frames per second. Text that is not JSON, and JSON
// without the animation's fields, both decode to null.
TEST_F(AnimationViewTest, DecodesDocumentsAndRefusesOtherText) {
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), (gfx::Size{100, 100}));
    EXPECT_EQ(box->totalFrames(), 30);
    EXPECT_DOUBLE_EQ(box->duration(), 1);
    EXPECT_FALSE(VectorAnimation::fromJSON("<html>not json</html>"));
    EXPECT_FALSE(VectorAnimation::fromJSON("{\"v\": 1}"));
}

TEST_F(AnimationViewTest, FramesFollowTheClockAndLoop) {
    auto view = std::make_shared<AnimationView>(gfx::Rect{0, 0, 100, 100});
    view->setAnimation(box);
    view->setLoopMode(AnimationView::LoopMode::loop);
    view->play();
    // At frame 0 the box is on the left, around x 20, and the right side at x 75 is clear; by 0.9
    // s they have swapped.
    gfx::Image start = Renderer::render(*view, 1);
    EXPECT_EQ(start.colorAt(20, 50), kRed);
    EXPECT_EQ(start.colorAt(75, 50).alpha, 0);

    loop.clock().advance(0.9);
    gfx::Image later = Renderer::render(*view, 1);
    EXPECT_EQ(later.colorAt(20, 50).alpha, 0);
    EXPECT_EQ(later.colorAt(75, 50), kRed);

    loop.clock().advance(0.6);  // 1.5 s: half-way through the second loop
    // 1.5 s at 30 frames per second is frame 45, and 45 wraps to frame 15 of the 30-frame loop.
    EXPECT_DOUBLE_EQ(view->currentFrame(), 15);
    EXPECT_TRUE(view->isAnimationPlaying());
}

// With no loop mode set, playback runs once and then stops.
TEST_F(AnimationViewTest, PlayingOnceEndsOnTheLastFrameAndScaleToFillCrops) {
    auto view = std::make_shared<AnimationView>(gfx::Rect{0, 0, 200, 100});
    view->setAnimation(box);
    view->setContentMode(gfx::ContentMode::scaleToFill);
    bool finished = false;
    view->play([&](bool done) { finished = done; });
    // Drawn 200 x 200 and centred, cropped at top and bottom: the box (20 wide, centred at 20, 50 of
    // 100) becomes 40 wide, centred at 40, 50 of the view.
    gfx::Image drawn = Renderer::render(*view, 1);
    // The probes sit just inside the scaled box, at its centre and near its top-left, and just
    // outside it on the right and below.
    EXPECT_EQ(drawn.colorAt(40, 50), kRed);
    EXPECT_EQ(drawn.colorAt(22, 32), kRed);
    EXPECT_EQ(drawn.colorAt(64, 50).alpha, 0);
    EXPECT_EQ(drawn.colorAt(40, 74).alpha, 0);

    // 2 s is well past the 1 s duration. The completion gets true, and playback holds on frame 29,
    // the last of frames 0 to 29.
    loop.clock().advance(2);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(view->isAnimationPlaying());
    EXPECT_DOUBLE_EQ(view->currentFrame(), 29);
}

TEST_F(AnimationViewTest, LoadsThroughTheSharedCacheOrHandsOverNothing) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start()) << server.errorMessage();
    // A local cache rather than a shared one, so no other test's loads can answer these requests.
    AnimationCache cache;
    auto address = *base::URL::parse(server.baseURL() + devserver::kCheckAnimationPath);

    std::optional<std::shared_ptr<VectorAnimation>> received;
    VectorAnimation::loadedFrom(address, [&](auto animation) { received = animation; }, cache);
    EXPECT_FALSE(received);  // never inside the call when not cached
    // runUntil pumps the main run loop for up to 10 s, until the callback has stored a result.
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return received.has_value(); }, 10));
    ASSERT_TRUE(*received);
    // The cache key is the URL's absolute string.
    EXPECT_EQ(cache.animation(address.absoluteString()), *received);

    // Cached: handed over at once, without a request.
    auto requests = server.requests(devserver::Route::animation).size();
    std::shared_ptr<VectorAnimation> again;
    VectorAnimation::loadedFrom(address, [&](auto animation) { again = animation; }, cache);
    EXPECT_EQ(again, *received);
    EXPECT_EQ(server.requests(devserver::Route::animation).size(), requests);

    // Each fault must still end in the callback being called with null, and no animation entry
    // being stored.
    struct Failure {
        const char* name;
        devserver::Fault fault;
    };
    const Failure failures[] = {{"not json", devserver::Fault::notJSON()},
                                {"server error", devserver::Fault::withStatus(500)},
                                {"dropped", [] {
                                     devserver::Fault fault;
                                     fault.dropConnection = true;
                                     return fault;
                                 }()}};
    for (const Failure& failure : failures) {
        // Clearing first makes each load go to the server, where the fault is set, instead of
        // finding an earlier entry.
        cache.clear();
        server.setFault(devserver::Route::animation, failure.fault);
        std::optional<std::shared_ptr<VectorAnimation>> result;
        VectorAnimation::loadedFrom(address, [&](auto animation) { result = animation; }, cache);
        ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return result.has_value(); }, 10)) << failure.name;
        EXPECT_FALSE(*result) << failure.name;
        EXPECT_FALSE(cache.animation(address.absoluteString())) << failure.name;
    }
}

}  // namespace
}  // namespace velk::ui
