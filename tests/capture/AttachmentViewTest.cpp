/*
 * Drives the attachment tiles through real layout in the fixture's 390-point window. Each test
 * creates a tile for one attachment kind from a file written into the temporary documents folder,
 * pins it, and runs the driver until idle before reading frames. Frames are checked against fixed
 * numbers, so the tile paddings, the badge inset and the recording's 200 by 300 preview are all
 * pinned down here. Player tests start playback through the tile's play views, then use the delete
 * badge, pausePlayer and stopPlayer, which must leave players stopped and controls reset. A
 * removed tile must also free itself and its notification observer.
 */
#include "CaptureFixture.hpp"

#include <chrono>
#include "MediaFiles.hpp"
#include <velk/base/NotificationCenter.hpp>
#include <velk/capture/AttachmentType.hpp>
#include <velk/capture/PlayAudioView.hpp>
#include <velk/capture/PlayVideoView.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/media/Player.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {
namespace {

// The raw strings must round-trip exactly in both directions. Any other spelling, whether it
// differs in case, padding, emptiness or a plural, must give no type rather than a nearest match.
TEST(AttachmentTypeTest, RawValuesMatchWholeAndCaseSensitive) {
    const std::pair<AttachmentType, const char*> kinds[] = {{AttachmentType::screenRecording, "video"},
                                                           {AttachmentType::screenshot, "image"},
                                                           {AttachmentType::audioRecording, "audio"},
                                                           {AttachmentType::attachmentFile, "file"},
                                                           {AttachmentType::none, "none"}};
    for (auto [type, raw] : kinds) {
        EXPECT_EQ(rawValue(type), raw);
        EXPECT_EQ(attachmentTypeFromRawValue(raw), type);
    }
    for (const char* other : {"Video", " video", "", "videos"}) {
        EXPECT_FALSE(attachmentTypeFromRawValue(other)) << other;
    }
}

class AttachmentViewTest : public testing::CaptureFixture {
protected:
    // A tile at the top of a 390-point column, as the form's field stack holds it.
    std::shared_ptr<VLAttachmentView> place(AttachmentType type, const std::optional<std::string>& path) {
        // A missing path becomes no URL at all, which the empty-tile cases depend on.
        auto tile = VLAttachmentView::create(type, path ? std::optional(base::URL::fileURL(*path)) : std::nullopt);
        window->addSubview(tile);
        tile->setTranslatesAutoresizingMaskIntoConstraints(false);
        std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints{
            tile->topAnchor().constraintEqualTo(window->topAnchor()),
            tile->leadingAnchor().constraintEqualTo(window->leadingAnchor())};
        // A recording tile keeps its own width of 240 points, the 200-point video plus 20 on each
        // side, so pinning its trailing edge as well would ask it to stretch to 390.
        if (type != AttachmentType::screenRecording) {
            constraints.push_back(tile->trailingAnchor().constraintEqualTo(window->trailingAnchor()));
        }
        ui::LayoutConstraint::activate(constraints);
        // Layout is applied only once the driver drains the main loop, so frames read before this
        // would be stale.
        driver.runUntilIdle();
        return tile;
    }
    // The delete button sits inside a badge view, and it is the badge's frame that places it on
    // the tile.
    static gfx::Rect badgeFrame(const VLAttachmentView& tile) { return tile.deleteButton->superview()->frame(); }

    // A JPEG of the window itself, so the picture has the screen's 390 by 844 proportions, which
    // the preview must keep.
    std::string screenshot() {
        const auto jpeg = window->snapshot().jpegData(0.8);
        base::FileManager::defaultManager().write(documents.file("shot.jpg"), std::string_view(jpeg->data(), jpeg->size()));
        return documents.file("shot.jpg");
    }
    std::string movie() {
        testing::writeMovie(documents.file("movie.mp4"), 20);
        return documents.file("movie.mp4");
    }
    std::string document() {
        base::FileManager::defaultManager().write(documents.file("notes.txt"), "picked by the user");
        return documents.file("notes.txt");
    }
    std::string sound() {
        testing::writeTone(documents.file("sound.m4a"), 2, loop);
        return documents.file("sound.m4a");
    }
};

TEST_F(AttachmentViewTest, EachKindsTileShowsItsPreviewWithTheDeleteBadgeAtTheTopTrailingCorner) {
    const struct {
        AttachmentType type;
        std::string path;
        gfx::Size size;
    } cases[] = {
        {AttachmentType::screenshot, screenshot(), {390, 340}},
        {AttachmentType::screenRecording, movie(), {240, 340}},
        {AttachmentType::audioRecording, sound(), {390, 240}},
        {AttachmentType::attachmentFile, document(), {390, 190}},
    };
    // Each tile is removed after its checks so the next case lays out alone in the window.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.type)));
        auto tile = place(c.type, c.path);
        EXPECT_EQ(tile->frame().size, c.size);
        EXPECT_TRUE(tile->hasPreview());
        EXPECT_TRUE(tile->clipsToBounds());
        // The 40-point badge sits 8 points from the top. For the 390-wide tiles its x is 390 - 26
        // - 40 = 324. For the 240-wide recording it is 174, which puts its trailing edge 6 points
        // inside the video's edge at 220.
        EXPECT_EQ(badgeFrame(*tile), (gfx::Rect{c.size.width - 26 - 40, 8, 40, 40}));
        // The 20-point button is centred in the 40-point badge, with 10 points of margin on each
        // side.
        EXPECT_EQ(tile->deleteButton->frame(), (gfx::Rect{10, 10, 20, 20}));
        EXPECT_TRUE(tile->deleteButton->image(ui::ControlState::normal));
        tile->removeFromSuperview();
    }
}

TEST_F(AttachmentViewTest, TheScreenshotKeepsTheScreensProportionsAndTheRecordingItsFixedSize) {
    auto shot = place(AttachmentType::screenshot, screenshot());
    // The preview image view is the tile's first subview; the cast fails the test if the tile is
    // built otherwise.
    const auto picture = std::dynamic_pointer_cast<ui::ImageView>(shot->subviews().front());
    ASSERT_TRUE(picture);
    // Decoded and made the tile's size off the main thread, then shown.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!picture->image() && std::chrono::steady_clock::now() < end) base::RunLoop::main().runOnce(0.002);
    // Only after the bounded wait above (30 seconds of wall time, running the main loop 2 ms at a
    // time) does a missing image count as a failure.
    ASSERT_TRUE(picture->image());
    EXPECT_NEAR(picture->image()->size().height, 300, 1);  // the copy drawn, not the whole window's picture
    EXPECT_EQ(picture->frame().y(), 20);
    EXPECT_EQ(picture->frame().height(), 300);
    // The width follows the screen's 390:844 ratio at the 300-point height: 300 * 390 / 844 is
    // about 138.6. The next check centres it on the tile's midline at x = 195.
    EXPECT_NEAR(picture->frame().width(), 300 * 390.0 / 844, 1.0 / 3);  // within a pixel
    EXPECT_NEAR(picture->frame().x() + picture->frame().width() / 2, 195, 1.0 / 3);
    shot->removeFromSuperview();

    auto recording = place(AttachmentType::screenRecording, movie());
    ASSERT_TRUE(recording->playVideoView);
    // The video is inset 20 points on each side, which is where the 240 by 340 tile size comes
    // from.
    EXPECT_EQ(recording->playVideoView->frame(), (gfx::Rect{20, 20, 200, 300}));
    // The video view is given the movie's plain file path, not a URL.
    EXPECT_EQ(recording->playVideoView->audioUrlString, documents.file("movie.mp4"));
}

// In a field stack the tile takes the stack's width; the recording keeps its own 200 points, centred, with the
// badge on its corner, and the layout asks nothing it cannot give.
TEST_F(AttachmentViewTest, ARecordingTileAsWideAsTheFormKeepsItsPreviewAndBreaksNoConstraint) {
    auto tile = VLAttachmentView::create(AttachmentType::screenRecording, base::URL::fileURL(movie()));
    window->addSubview(tile);
    tile->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activate({tile->topAnchor().constraintEqualTo(window->topAnchor()),
                                    tile->leadingAnchor().constraintEqualTo(window->leadingAnchor(), 20),
                                    tile->trailingAnchor().constraintEqualTo(window->trailingAnchor(), -20)});
    driver.runUntilIdle();
    // Leading and trailing insets of 20 give 390 - 40 = 350 points of width, while the height
    // stays 340.
    EXPECT_EQ(tile->frame(), (gfx::Rect{20, 0, 350, 340}));
    // (350 - 200) / 2 = 75 centres the fixed-width video in the wider tile.
    EXPECT_EQ(tile->playVideoView->frame(), (gfx::Rect{75, 20, 200, 300}));
    // The badge follows the video, not the tile: 75 + 200 - 6 - 40 = 229 keeps it 6 points inside
    // the video's trailing edge.
    EXPECT_EQ(badgeFrame(*tile), (gfx::Rect{75 + 200 - 6 - 40, 8, 40, 40}));
    // A constraint set that cannot be satisfied would be logged to the captured console. Its
    // absence shows the fixed video width and the stretched tile agree.
    EXPECT_FALSE(console.contains("Unable to simultaneously satisfy constraints"));
}

// An empty tile has a height of nothing: in a scrolled stack, as the form's fields are, the views after it keep their
// place rather than the stack taking any height (a negative one) for it.
TEST_F(AttachmentViewTest, AMissingAddressOrUnreadableScreenshotGivesAnEmptyTileWithoutDeleteOfNoHeight) {
    // These cases cover a screenshot path with no file behind it, no path for every kind, and the
    // none kind even when a path is given.
    const struct {
        AttachmentType type;
        std::optional<std::string> path;
    } cases[] = {
        {AttachmentType::screenshot, documents.file("missing.jpg")},
        {AttachmentType::screenshot, std::nullopt},
        {AttachmentType::screenRecording, std::nullopt},
        {AttachmentType::audioRecording, std::nullopt},
        {AttachmentType::attachmentFile, std::nullopt},
        {AttachmentType::none, documents.file("missing.jpg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.type)));
        auto tile = VLAttachmentView::create(c.type, c.path ? std::optional(base::URL::fileURL(*c.path)) : std::nullopt);
        // No preview view and no badge are added, checked straight after create and before any
        // layout.
        EXPECT_TRUE(tile->subviews().empty());
        EXPECT_FALSE(tile->deleteButton->superview());
        EXPECT_FALSE(tile->hasPreview());
        // A 50-point view below the tile shows whether the stack gives the empty tile any room.
        auto below = std::make_shared<ui::View>();
        below->heightAnchor().constraintEqualToConstant(50)->setActive(true);
        auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{tile, below});
        stack->setAxis(ui::LayoutAxis::vertical);
        auto scroll = std::make_shared<ui::ScrollView>(window->bounds());
        window->addSubview(scroll);
        scroll->addSubview(stack);
        ui::LayoutHelper::pinEdgesToSuperview(*stack);
        // Tying the stack's width to the scroll view's frame gives it the window's 390 points,
        // while its height comes from its content.
        stack->widthAnchor().constraintEqualTo(scroll->frameLayoutGuide().widthAnchor())->setActive(true);
        driver.runUntilIdle();
        // The tile has zero height with the stack's full width, and the next view starts at y = 0,
        // so the content height is just the 50 of the view below.
        EXPECT_EQ(tile->frame(), (gfx::Rect{0, 0, 390, 0}));
        EXPECT_EQ(below->frame(), (gfx::Rect{0, 0, 390, 50}));
        EXPECT_EQ(scroll->contentSize().height, 50);
        scroll->removeFromSuperview();
    }
    // At least one of the empty cases logs the no-url message to the captured console.
    EXPECT_TRUE(console.contains("no url-------------"));
}

TEST_F(AttachmentViewTest, DeleteStopsThePlayerBeforeTheFormRemovesTheTile) {
    auto tile = place(AttachmentType::audioRecording, sound());
    // The player is held here because the tile's play view drops its own reference once stopped.
    auto player = tile->playAudioView->player;
    tile->playAudioView->startOrStopAudioRecording();
    ASSERT_NE(player->rate(), 0);
    int deletes = 0;
    tile->deleteAttachment = [&] {
        EXPECT_FALSE(tile->playAudioView->player);  // already stopped
        ++deletes;
    };
    ASSERT_TRUE(driver.tap(*tile->deleteButton));
    // The handler runs exactly once per tap. The held player shows that playback really stopped,
    // not merely that the reference was dropped.
    EXPECT_EQ(deletes, 1);
    EXPECT_EQ(player->rate(), 0);

    // Without a delete handler the tap only stops.
    auto video = place(AttachmentType::screenRecording, movie());
    auto moviePlayer = video->playVideoView->player;
    video->playVideoView->didTapPlayAction();
    ASSERT_TRUE(driver.tap(*video->deleteButton));
    EXPECT_EQ(moviePlayer->rate(), 0);
    EXPECT_FALSE(video->playVideoView->player);
    // With no handler set, the tile stays in its superview after the tap.
    EXPECT_TRUE(video->superview());
}

TEST_F(AttachmentViewTest, PauseShowsThePlayersAsPausedEvenAfterAStop) {
    auto audio = place(AttachmentType::audioRecording, sound());
    audio->playAudioView->startOrStopAudioRecording();
    audio->pausePlayer();
    EXPECT_EQ(audio->playAudioView->player->rate(), 0);
    // The audio view's play image is no longer highlighted once paused.
    EXPECT_FALSE(audio->playAudioView->imagePlay.lock()->isHighlighted());
    audio->removeFromSuperview();

    auto video = place(AttachmentType::screenRecording, movie());
    const auto control = video->playVideoView->playButton.lock();
    video->playVideoView->didTapPlayAction();
    const auto pausedImage = control->image(ui::ControlState::normal);
    // Stopping first clears the player, so the pause that follows has no player and must still
    // reset the control.
    video->stopPlayer();
    video->pausePlayer();  // nothing left to pause; the control is still reset
    EXPECT_FALSE(video->playVideoView->canPauseVideo);
    // The image captured right after the play tap must differ, at the sampled pixel, from what the
    // control shows now.
    EXPECT_NE(control->image(ui::ControlState::normal)->colorAt(36, 36), pausedImage->colorAt(36, 36));

    // Kinds without a player have nothing to pause.
    auto shot = place(AttachmentType::screenshot, screenshot());
    // A screenshot tile's subviews are counted before and after, so pause and stop must add or
    // remove nothing.
    const std::size_t subviews = shot->subviews().size();
    shot->pausePlayer();
    shot->stopPlayer();
    EXPECT_EQ(shot->subviews().size(), subviews);
}

TEST_F(AttachmentViewTest, ATileThatGoesAwayLeavesNoObserverBehind) {
    const std::string path = sound();
    std::weak_ptr<VLAttachmentView> gone;
    std::shared_ptr<media::PlayerItem> item;
    {
        auto tile = place(AttachmentType::audioRecording, path);
        // The player item is kept alive outside the scope so its end notification can still be
        // posted once the tile is gone.
        item = tile->playAudioView->player->currentItem();
        gone = tile;
        tile->removeFromSuperview();
    }
    driver.runUntilIdle();
    // Nothing else holds the tile once it is removed and the loop has drained, so the weak pointer
    // must have expired.
    EXPECT_TRUE(gone.expired());
    // The end of the item reaches nobody now.
    base::NotificationCenter::defaultCenter().post(media::PlayerItem::kDidPlayToEndTimeNotification, item);
    // Advancing the clock after the post lets any delayed handler run, and the test passes only if
    // nothing touches the freed tile.
    driver.advance(5);
}

}  // namespace
}  // namespace velk
