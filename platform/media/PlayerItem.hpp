#pragma once
#include <memory>
#include <optional>
#include <string>

#include <velk/base/Error.hpp>
#include <velk/base/Object.hpp>
#include <velk/base/URL.hpp>
#include <velk/media/MediaTime.hpp>

namespace velk::media {

// A movie or sound file to play: its length and tracks, read when the item is made, and its readiness.
class PlayerItem : public base::Object {
public:
    // Posted on the main thread, with the item as its object, when playback reaches the item's end.
    static constexpr const char* kDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

    enum class Status { unknown, readyToPlay, failed };

    // A file that cannot be read gives a failed item, with the reason in error().
    static std::shared_ptr<PlayerItem> withURL(const base::URL& url);

    std::string className() const override { return "PlayerItem"; }
    const base::URL& url() const { return url_; }
    Status status() const { return status_; }
    const std::optional<base::Error>& error() const { return error_; }
    // Indefinite (seconds() not a finite number) when the file does not tell, or cannot be read.
    MediaTime duration() const { return duration_; }
    // Pixel size of the picture; zero for sound alone.
    int width() const { return width_; }
    int height() const { return height_; }
    // Pictures per second; 0 when the file does not say or has no picture.
    double framesPerSecond() const { return framesPerSecond_; }
    // Of the sound; 0 without sound.
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }

private:
    explicit PlayerItem(base::URL url) : url_(std::move(url)) {}

    base::URL url_;
    Status status_ = Status::unknown;
    std::optional<base::Error> error_;
    MediaTime duration_ = MediaTime::indefiniteTime();
    int width_ = 0;
    int height_ = 0;
    double framesPerSecond_ = 0;
    int sampleRate_ = 0;
    int channels_ = 0;
};

}  // namespace velk::media
