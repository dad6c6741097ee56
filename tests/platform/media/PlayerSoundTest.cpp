#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <numbers>
#include <vector>

#include "MediaSamples.hpp"
#include <velk/base/NotificationCenter.hpp>
#include <velk/media/AudioOutput.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/Player.hpp>
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk::media {
namespace {

constexpr int kRate = 44100;

// An output that keeps what it is given and, when told to, holds a write until released, as a full device does.
// It can pass the sound on to another output.
class WatchedOutput final : public AudioOutput {
public:
    void passTo(std::shared_ptr<AudioOutput> next) {
        std::lock_guard lock(mutex_);
        next_ = std::move(next);
    }

    bool write(const std::int16_t* samples, std::int64_t frames) override {
        std::unique_lock lock(mutex_);
        runs_.back().insert(runs_.back().end(), samples, samples + frames);
        changed_.notify_all();
        changed_.wait(lock, [this] { return !holding_; });
        return !next_ || next_->write(samples, frames);
    }
    void discard() override {
        std::lock_guard lock(mutex_);
        if (next_) next_->discard();
        if (!runs_.back().empty()) runs_.emplace_back();
        changed_.notify_all();
    }
    void drain() override {
        std::lock_guard lock(mutex_);
        if (next_) next_->drain();
        ++drains_;
        changed_.notify_all();
    }

    void hold(bool holding) {
        std::lock_guard lock(mutex_);
        holding_ = holding;
        changed_.notify_all();
    }
    std::vector<std::vector<std::int16_t>> runs() {
        std::lock_guard lock(mutex_);
        return runs_;
    }
    // Waits for the player's thread to get there; a generous bound only keeps a broken player from hanging the test.
    bool waitUntil(const std::function<bool(const std::vector<std::vector<std::int16_t>>& runs, int drains)>& done) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return done(runs_, drains_); });
    }

private:
    std::shared_ptr<AudioOutput> next_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<std::int16_t>> runs_{{}};  // what was written between discards
    int drains_ = 0;
    bool holding_ = false;
};

double rms(const std::int16_t* samples, std::size_t count) {
    double energy = 0;
    for (std::size_t i = 0; i < count; ++i) energy += double(samples[i]) * samples[i];
    return std::sqrt(energy / static_cast<double>(count));
}

// How closely the samples follow the recording's tone from `seconds` into it: near 1 only for the right
// frequency at the right place; a few samples early or late turn it away.
double match(const std::int16_t* samples, std::size_t count, double frequency, double seconds) {
    double both = 0, heard = 0, tone = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double expected = std::sin(2 * std::numbers::pi * frequency * (seconds + double(i) / kRate));
        both += samples[i] * expected;
        heard += double(samples[i]) * samples[i];
        tone += expected * expected;
    }
    return both / std::sqrt(heard * tone);
}

class PlayerSoundTest : public testing::MainLoopFixture {
protected:
    PlayerSoundTest() {
        // One second at 440 Hz, then one at 880 Hz.
        auto writer = MovieWriter::create(sound(), FileType::m4a);
        auto input = MovieWriterInput::makeAudio({});
        writer->addInput(input);
        writer->startWriting();
        writer->startSession(MediaTime::zero());
        for (int start = 0; start < 2 * kRate; start += 1024) {
            const int frames = std::min(1024, 2 * kRate - start);
            input->append(testing::makeTone(double(start) / kRate, frames, kRate, start < kRate ? 440 : 880));
        }
        std::promise<void> done;
        writer->finishWriting([&] { done.set_value(); });
        done.get_future().wait();
    }
    ~PlayerSoundTest() override {
        AudioOutput::setDefaultFactory({});
        unsetenv("VELK_AUDIO_OUTPUT");
    }

    std::string sound() const { return dir.file("sound.m4a"); }

    testing::TempDir dir;
};

TEST_F(PlayerSoundTest, PlaysTheRecordingThroughTheAlsaDeviceTheEnvironmentNames) {
    struct Case {
        double from;
        std::vector<double> seconds;  // the tone of each second played
    };
    for (const Case& c : {Case{0, {440, 880}}, Case{1, {880}}}) {
        const std::string played = dir.file("played-" + std::to_string(int(c.from)) + ".raw");
        // ALSA's own "file" device writes what it plays into a file, with no sound card.
        setenv("VELK_AUDIO_OUTPUT", ("file:'" + played + "',raw").c_str(), 1);
        auto watched = std::make_shared<WatchedOutput>();
        AudioOutput::setDefaultFactory([watched](int rate, int channels) {
            EXPECT_EQ(rate, kRate);
            EXPECT_EQ(channels, 1);
            base::Error error;
            auto device = AudioOutput::openDevice(AudioOutput::deviceName(), rate, channels, &error);
            EXPECT_TRUE(device) << error.description;
            watched->passTo(device);
            return watched;
        });
        auto player = Player::withURL(base::URL::fileURL(sound()));
        player->seek(MediaTime::withSeconds(c.from, 1000));
        player->play();
        loop.advance(2 - c.from);
        EXPECT_EQ(player->rate(), 0) << "the clock reached the end";
        ASSERT_TRUE(watched->waitUntil([](auto&, int drains) { return drains == 1; }));
        player.reset();

        std::vector<std::int16_t> samples(std::filesystem::file_size(played) / 2);
        std::ifstream(played, std::ios::binary).read(reinterpret_cast<char*>(samples.data()),
                                                     std::streamsize(samples.size() * 2));
        const auto expected = static_cast<std::ptrdiff_t>(c.seconds.size()) * kRate;
        // AAC fills its last packet of 1024 with silence.
        EXPECT_NEAR(double(samples.size()), double(expected), 1024) << "from " << c.from;
        for (std::size_t second = 0; second < c.seconds.size(); ++second) {
            // The middle of each second, away from the change of tone.
            const std::size_t start = second * kRate + kRate / 10;
            ASSERT_LE(start + kRate * 8 / 10, samples.size());
            const std::int16_t* middle = samples.data() + start;
            EXPECT_GT(match(middle, kRate * 8 / 10, c.seconds[second], c.from + double(start) / kRate), 0.99)
                << "from " << c.from << ", second " << second;
            // A sine of amplitude 8000 has an RMS of 5657; AAC keeps it within a few per cent.
            EXPECT_NEAR(rms(middle, kRate * 8 / 10), 8000 / std::sqrt(2.0), 400) << "from " << c.from;
        }
    }
}

TEST_F(PlayerSoundTest, PauseAndSeekReachTheSoundWithoutWaitingForTheOutput) {
    auto output = std::make_shared<WatchedOutput>();
    AudioOutput::setDefaultFactory([&](int, int) { return output; });
    auto player = Player::withURL(base::URL::fileURL(sound()));
    int ends = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        PlayerItem::kDidPlayToEndTimeNotification, [&](const base::Notification&) { ++ends; }, player->currentItem());

    output->hold(true);
    player->play();
    ASSERT_TRUE(output->waitUntil([](auto& runs, int) { return !runs[0].empty(); }));
    player->pause();  // while the output holds the thread in a write
    output->hold(false);
    ASSERT_TRUE(output->waitUntil([](auto& runs, int) { return runs.size() == 2; })) << "the pause discards";

    player->seek(MediaTime::make(3, 2));
    player->play();
    ASSERT_TRUE(output->waitUntil([](auto& runs, int) { return runs[1].size() >= kRate / 4; }));
    loop.advance(0.5);
    EXPECT_EQ(ends, 1) << "the clock still ends the item";
    ASSERT_TRUE(output->waitUntil([](auto&, int drains) { return drains == 1; }));
    const auto runs = output->runs();
    // The recording from its start, a little rough where the encoder fades its first packet in.
    ASSERT_EQ(runs[0].size(), 1024u) << "one block was written before the pause";
    EXPECT_GT(match(runs[0].data() + 512, 512, 440, 512.0 / kRate), 0.9) << "before the pause";
    EXPECT_NEAR(double(runs[1].size()), kRate / 2.0, 1024) << "the half second after 1.5 s";
    EXPECT_GT(match(runs[1].data(), kRate * 4 / 10, 880, 1.5), 0.99) << "after the seek";
}

TEST_F(PlayerSoundTest, WithoutAnOutputTheClockAlonePlays) {
    AudioOutput::setDefaultFactory([](int, int) { return nullptr; });
    auto player = Player::withURL(base::URL::fileURL(sound()));
    int ends = 0;
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        PlayerItem::kDidPlayToEndTimeNotification, [&](const base::Notification&) { ++ends; }, player->currentItem());
    player->play();
    loop.advance(1);
    EXPECT_NEAR(player->currentTime().seconds(), 1.0, 1e-3);
    loop.advance(1);
    EXPECT_EQ(ends, 1);
}

}  // namespace
}  // namespace velk::media
