/*
 * Makes an item by probing a local file once through the media backend. On success it copies the
 * length, picture size, frame rate and sound format and marks the item ready; otherwise it marks
 * it failed with the reason stored.
 */
#include <velk/media/PlayerItem.hpp>

#include <cmath>

#include <velk/media/MediaError.hpp>
#include <velk/media/internal/MediaBackend.hpp>

namespace velk::media {

std::shared_ptr<PlayerItem> PlayerItem::withURL(const base::URL& url) {
    std::shared_ptr<PlayerItem> item(new PlayerItem(url));
    base::Error error;
    internal::MovieInfo info;
    // Non-file URLs never reach the backend; finding the backend can itself fail and fill `error`.
    internal::MediaBackend* backend = url.isFileURL() ? internal::mediaBackend(&error) : nullptr;
    if (!backend || !backend->probe(url.path(), &info, &error)) {
        item->status_ = Status::failed;
        // File failures keep the backend's error; any other URL gets a cannot-open error naming
        // it.
        item->error_ = url.isFileURL() ? error
                                       : mediaError(MediaErrorCode::cannotOpenFile,
                                                    "Only local files can be played: " + url.absoluteString());
        return item;
    }
    // A non-finite length leaves the indefinite default in place.
    if (std::isfinite(info.durationSeconds)) item->duration_ = MediaTime::withSeconds(info.durationSeconds, 1000);
    item->width_ = info.width;
    item->height_ = info.height;
    item->framesPerSecond_ = info.framesPerSecond;
    item->sampleRate_ = info.sampleRate;
    item->channels_ = info.channels;
    item->status_ = Status::readyToPlay;
    return item;
}

}  // namespace velk::media
