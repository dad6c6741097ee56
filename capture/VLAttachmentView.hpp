#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/URL.hpp>
#include <velk/capture/AttachmentType.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class ImageView;
}

namespace velk {

class PlayAudioView;
class PlayVideoView;

// The preview tile of a report's one attachment: the picture of a screenshot, the video preview of a screen
// recording, the playback bar of an audio recording or the fixed file view, with a round delete control at
// its top trailing corner. Its kind and address are fixed when it is made.
class VLAttachmentView : public ui::View {
public:
    static constexpr double kInset = 20;
    static constexpr double kBadgeSide = 40;

    // Builds the tile for the kind. A missing address, or one that is no readable file, gives an empty tile
    // without a delete control, of no height.
    static std::shared_ptr<VLAttachmentView> create(AttachmentType type, std::optional<base::URL> url);
    // A tile from an interface file: a screen recording without address, nothing built.
    VLAttachmentView();
    VLAttachmentView(AttachmentType type, std::optional<base::URL> url);
    std::string className() const override { return "VLAttachmentView"; }

    const AttachmentType type;
    const std::optional<base::URL> url;
    std::shared_ptr<PlayVideoView> playVideoView;
    std::shared_ptr<PlayAudioView> playAudioView;
    const std::shared_ptr<ui::Button> deleteButton;
    // Run after a tap on the delete control, once the player is stopped.
    std::function<void()> deleteAttachment;

    // The delete control's action ("deleteView:").
    void deleteView();
    // Pauses the player and shows it paused; the form calls it before it submits.
    void pausePlayer();
    // Pauses the player and lets it go; the form calls it when it closes.
    void stopPlayer();
    // False for an empty tile: it has nothing of the attachment to show.
    bool hasPreview() const { return hasPreview_; }

private:
    // Builds the preview and its delete control; false when there is nothing to show.
    bool setupView();
    static void showPicture(const std::shared_ptr<ui::ImageView>& picture, const std::string& path, gfx::Size size,
                            double scale);
    // The badge sits at the top trailing corner of the preview, or of the tile when no preview has a width of its own.
    void addDeleteBadge(const ui::View* preview = nullptr);
    // Pins the view's four edges inside the tile with kInset and gives it a height. A preview with a width of
    // its own is centred instead, kInset or more from each side, so a tile wider than it (a field stack's width)
    // asks nothing it cannot give.
    void pinPreview(const std::shared_ptr<ui::View>& preview, double height, std::optional<double> width = {});

    bool hasPreview_ = false;
};

}  // namespace velk
