#include <velk/media/PlayerItem.hpp>

#include <cmath>

#include <velk/media/internal/InputFile.hpp>

namespace velk::media {

std::shared_ptr<PlayerItem> PlayerItem::withURL(const base::URL& url) {
    std::shared_ptr<PlayerItem> item(new PlayerItem(url));
    base::Error error;
    auto file = url.isFileURL() ? internal::InputFile::open(url.path(), &error) : nullptr;
    if (!file) {
        item->status_ = Status::failed;
        item->error_ = url.isFileURL() ? error
                                       : mediaError(MediaErrorCode::cannotOpenFile,
                                                    "Only local files can be played: " + url.absoluteString());
        return item;
    }
    const double seconds = file->durationSeconds();
    if (std::isfinite(seconds)) item->duration_ = MediaTime::withSeconds(seconds, 1000);
    const int video = file->bestStream(AVMEDIA_TYPE_VIDEO);
    if (video >= 0) {
        item->width_ = file->stream(video)->codecpar->width;
        item->height_ = file->stream(video)->codecpar->height;
    }
    item->status_ = Status::readyToPlay;
    return item;
}

}  // namespace velk::media
