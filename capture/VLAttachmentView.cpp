/*
 * Builds one attachment tile of a form. create picks a preview by the attachment type (a video
 * player, a window picture, an audio player or a file row), pins it inside the tile and adds a
 * round delete badge at its top right. A type with no preview, or with no file path, adds no
 * subviews and pins the tile to zero height. The badge stops any player before calling
 * deleteAttachment, and pausePlayer and stopPlayer act only on the player that matches the tile's
 * type.
 */
#include <velk/capture/VLAttachmentView.hpp>

#include <velk/agent/ViewHelpers.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/capture/CaptureImages.hpp>
#include <velk/capture/PlayAudioView.hpp>
#include <velk/capture/PlayVideoView.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/media/Player.hpp>
#include <velk/screens/FileAttachmentView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>

namespace velk {
namespace {

// Preview heights in points; the recording is also fixed at 200 wide, while audio and file rows
// take the tile's width less kInset on each side.
constexpr double kRecordingHeight = 300;
constexpr double kRecordingWidth = 200;
constexpr double kScreenshotHeight = 300;
constexpr double kAudioHeight = 200;
constexpr double kFileHeight = 150;
// Badge placement: its top is 8 below the tile's, and its trailing edge is 26 in from the tile's
// trailing edge, or kInset − 26 from the preview's.
constexpr double kBadgeTop = 8;
constexpr double kBadgeTrailing = 26;
constexpr double kDeleteIconSide = 20;

}  // namespace

// A whole window's picture is read, decoded and made the tile's size on a queue of its own: the form it opens
// with draws its first frame without waiting for it, and every later frame draws the small copy.
void VLAttachmentView::showPicture(const std::shared_ptr<ui::ImageView>& picture, const std::string& path,
                                   gfx::Size size, double scale) {
    // One static queue for every tile: pictures load one at a time, in the order asked, and the
    // queue lasts as long as the program.
    static base::SerialQueue previews("velk.capture.previews");
    // Weak, so a tile closed before loading ends is not kept alive and the image is simply
    // dropped.
    std::weak_ptr<ui::ImageView> weakPicture = picture;
    previews.async([weakPicture, path, size, scale] {
        WindowSnapshot::waitForWrites();  // a window's picture may still be on its way to the file
        const std::optional<base::Data> data = base::FileManager::defaultManager().contents(path);
        // A missing file or undecodable data leaves `image` empty, and the empty value is still
        // passed to setImage.
        std::optional<gfx::Image> image =
            data ? gfx::Image::decode(std::string_view(data->data(), data->size()), scale) : std::nullopt;
        if (image) {
            // Redrawn once at the tile's size and the screen's scale, aspect-fit, so the main
            // queue never scales the full-size picture.
            gfx::Canvas canvas(size, scale);
            canvas.drawImage(*image, {0, 0, size.width, size.height}, gfx::ContentMode::scaleAspectFit);
            image = canvas.finish();
        }
        base::RunLoop::main().async([weakPicture, image = std::move(image)] {
            if (auto shown = weakPicture.lock()) {
                shown->setImage(image);
            }
        });
    });
}

std::shared_ptr<VLAttachmentView> VLAttachmentView::create(AttachmentType type, std::optional<base::URL> url) {
    auto tile = std::make_shared<VLAttachmentView>(type, std::move(url));
    // setupView calls shared_from_this, so it can only run here, after make_shared, and not in the
    // constructor.
    tile->hasPreview_ = tile->setupView();
    if (!tile->hasPreview_) {
        // A preview's pins are what give a tile its height; without them a layout would be free to give it any,
        // a negative one too, and move whatever stands beside it out of sight.
        tile->heightAnchor().constraintEqualToConstant(0)->setActive(true);
    }
    tile->setClipsToBounds(true);
    return tile;
}

// A screen recording with no address; without create's setupView it shows nothing.
VLAttachmentView::VLAttachmentView() : VLAttachmentView(AttachmentType::screenRecording, std::nullopt) {}

VLAttachmentView::VLAttachmentView(AttachmentType type, std::optional<base::URL> url)
    : type(type), url(std::move(url)), deleteButton(std::make_shared<ui::Button>(ui::Button::ButtonType::custom)) {
    deleteButton->setImage(frameworkImage("delete_Icon"));
    deleteButton->setAccessibilityIdentifier("velk.attachment.delete");
    // The action is registered under the name that setupView later wires to the delete button's
    // touch-up-inside.
    registerAction("deleteView:", [this](const std::shared_ptr<base::Object>&) { deleteView(); });
}

bool VLAttachmentView::setupView() {
    // The players open plain paths; only a file address has one.
    const std::optional<std::string> path = url && url->isFileURL() ? std::optional(url->path()) : std::nullopt;
    // A case that cannot show a preview returns false before adding any view, so only a shown
    // preview reaches the badge below.
    switch (type) {
        case AttachmentType::screenRecording: {
            base::console().print("screenRecording ttach called");
            if (!path) {
                return false;
            }
            playVideoView = ui::View::loadFromNib<PlayVideoView>();
            // The path is set before updateVideoView, which builds the player from audioUrlString.
            playVideoView->audioUrlString = *path;
            addSubview(playVideoView);
            pinPreview(playVideoView, kRecordingHeight, kRecordingWidth);
            playVideoView->updateVideoView();
            break;
        }
        case AttachmentType::screenshot: {
            if (!path) {
                return false;
            }
            // The picture taken as the form opened may still be on its way to its file (asked first: a write
            // that ends in between has its file there for the second check).
            if (!WindowSnapshot::isWriting(*url) && !base::FileManager::defaultManager().fileExists(*path)) {
                return false;
            }
            const ui::Screen& screen = ui::Screen::main();
            auto picture = std::make_shared<ui::ImageView>();
            picture->setContentMode(gfx::ContentMode::scaleAspectFit);
            picture->setClipsToBounds(true);
            picture->setUserInteractionEnabled(true);
            picture->setAccessibilityIdentifier("velk.attachment.screenshot");
            addSubview(picture);
            picture->setTranslatesAutoresizingMaskIntoConstraints(false);
            const gfx::Rect display = screen.bounds();
            // Width follows the screen's aspect: on a 390 × 844 point screen the 300-point-high
            // picture is about 138.6 wide.
            ui::LayoutConstraint::activate({
                picture->topAnchor().constraintEqualTo(topAnchor(), kInset),
                picture->bottomAnchor().constraintEqualTo(bottomAnchor(), -kInset),
                picture->centerXAnchor().constraintEqualTo(centerXAnchor()),
                picture->widthAnchor().constraintEqualTo(picture->heightAnchor(), display.width() / display.height(), 0),
                picture->heightAnchor().constraintEqualToConstant(kScreenshotHeight),
            });
            // The drawing size matches the constraints, about 138.6 × 300 on that screen,
            // multiplied by screen.scale in pixels.
            showPicture(picture, *path, {kScreenshotHeight * display.width() / display.height(), kScreenshotHeight},
                        screen.scale());
            break;
        }
        case AttachmentType::audioRecording: {
            if (!path) {
                base::console().error("no url-------------");
                return false;
            }
            base::console().print("url-----------" + url->absoluteString());
            playAudioView = ui::View::loadFromNib<PlayAudioView>();
            playAudioView->audioUrlString = *path;
            addSubview(playAudioView);
            playAudioView->updateAudioView();
            pinPreview(playAudioView, kAudioHeight);
            break;
        }
        case AttachmentType::attachmentFile: {
            if (!path) {
                return false;
            }
            // The file row is shown without the path; only the check above uses it.
            auto file = ui::View::loadFromNib<FileAttachmentView>();
            addSubview(file);
            pinPreview(file, kFileHeight);
            break;
        }
        // No preview: create pins the tile to zero height.
        case AttachmentType::none: return false;
    }
    // Only setupView sets playVideoView, and only for a recording, so other previews place the
    // badge by the tile's own edge.
    addDeleteBadge(playVideoView.get());
    // Requires the tile to be owned by a shared_ptr, which create ensures.
    deleteButton->addTarget(shared_from_this(), "deleteView:", ui::ControlEvent::touchUpInside);
    return true;
}

// Top and bottom are pinned at kInset, so the tile is height + 2·kInset tall, such as 300 +
// 2·kInset for a recording.
void VLAttachmentView::pinPreview(const std::shared_ptr<ui::View>& preview, double height, std::optional<double> width) {
    preview->setTranslatesAutoresizingMaskIntoConstraints(false);
    std::vector<std::shared_ptr<ui::LayoutConstraint>> constraints{
        preview->topAnchor().constraintEqualTo(topAnchor(), kInset),
        preview->bottomAnchor().constraintEqualTo(bottomAnchor(), -kInset),
        preview->heightAnchor().constraintEqualToConstant(height),
    };
    // With a fixed width, the preview is centred and kept within the insets; the low-priority
    // leading pin makes a tile free to choose its width width + 2·kInset wide.
    if (width) {
        constraints.push_back(preview->widthAnchor().constraintEqualToConstant(*width));
        constraints.push_back(preview->centerXAnchor().constraintEqualTo(centerXAnchor()));
        constraints.push_back(preview->leadingAnchor().constraintGreaterThanOrEqualTo(leadingAnchor(), kInset));
        constraints.push_back(preview->trailingAnchor().constraintLessThanOrEqualTo(trailingAnchor(), -kInset));
        // A tile free to choose its width hugs the preview.
        auto hug = preview->leadingAnchor().constraintEqualTo(leadingAnchor(), kInset);
        hug->setPriority(ui::kLayoutPriorityDefaultLow);
        constraints.push_back(hug);
    } else {
        // Without a width, the preview spans the tile less kInset on each side.
        constraints.push_back(preview->leadingAnchor().constraintEqualTo(leadingAnchor(), kInset));
        constraints.push_back(preview->trailingAnchor().constraintEqualTo(trailingAnchor(), -kInset));
    }
    ui::LayoutConstraint::activate(constraints);
}

// `preview` is read only for its trailing anchor; null places the badge by the tile.
void VLAttachmentView::addDeleteBadge(const ui::View* preview) {
    auto badge = std::make_shared<ui::View>();
    // A hairline ring, so the white badge reads as a button where it overhangs the tile onto the white form.
    setBorder(*badge, gfx::Color::rgba(0.83, 0.85, 0.91), kBadgeSide / 2, 1);
    badge->addSubview(deleteButton);
    addSubview(badge);
    badge->setTranslatesAutoresizingMaskIntoConstraints(false);
    deleteButton->setTranslatesAutoresizingMaskIntoConstraints(false);
    badge->setBackgroundColor(gfx::Color::whiteColor());
    ui::LayoutConstraint::activate({
        badge->topAnchor().constraintEqualTo(topAnchor(), kBadgeTop),
        preview ? badge->trailingAnchor().constraintEqualTo(preview->trailingAnchor(), kInset - kBadgeTrailing)
                : badge->trailingAnchor().constraintEqualTo(trailingAnchor(), -kBadgeTrailing),
        badge->widthAnchor().constraintEqualToConstant(kBadgeSide),
        badge->heightAnchor().constraintEqualToConstant(kBadgeSide),
        deleteButton->centerXAnchor().constraintEqualTo(badge->centerXAnchor()),
        deleteButton->centerYAnchor().constraintEqualTo(badge->centerYAnchor()),
        deleteButton->widthAnchor().constraintEqualToConstant(kDeleteIconSide),
        deleteButton->heightAnchor().constraintEqualToConstant(kDeleteIconSide),
    });
}

void VLAttachmentView::deleteView() {
    // The player stops before the owner's closure runs, so nothing keeps playing once the delete
    // is handed on.
    stopPlayer();
    if (deleteAttachment) {
        deleteAttachment();
    }
}

void VLAttachmentView::pausePlayer() {
    base::console().print("pausePlayer");
    // Pauses but keeps the player; other types do nothing.
    switch (type) {
        case AttachmentType::screenRecording:
            if (playVideoView) {
                if (playVideoView->player) {
                    playVideoView->player->pause();
                }
                if (auto control = playVideoView->playButton.lock()) {
                    // The control shows the play image again and canPauseVideo turns false, so the
                    // next tap plays rather than pauses.
                    control->setImage(hostImage(PlayVideoView::kPlayImage));
                }
                playVideoView->canPauseVideo = false;
            }
            break;
        case AttachmentType::audioRecording:
            if (playAudioView) {
                if (playAudioView->player) {
                    playAudioView->player->pause();
                }
                if (auto image = playAudioView->imagePlay.lock()) {
                    // Unhighlighting the audio's play image is how that view shows it is paused.
                    image->setHighlighted(false);
                }
            }
            break;
        default: break;
    }
}

void VLAttachmentView::stopPlayer() {
    // Pauses, then releases the view's own player field, so a later pause or stop finds no player.
    const auto stop = [](std::shared_ptr<media::Player>& player) {
        if (player) {
            player->pause();
            player.reset();
        }
    };
    if (type == AttachmentType::screenRecording && playVideoView) {
        stop(playVideoView->player);
    } else if (type == AttachmentType::audioRecording && playAudioView) {
        stop(playAudioView->player);
    }
}

}  // namespace velk
