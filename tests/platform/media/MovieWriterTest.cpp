/*
 * Tests the movie writer: timing from the session start, frame-size rounding, each frame's length,
 * refusals, failure and cancel paths, network optimisation, the bounded queue with drops for
 * real-time inputs, the encoder's niceness and libav's log levels. The tests follow the writer's
 * order: addInput, startWriting, startSession, append, then finishWriting. finish() blocks on a
 * promise fulfilled by the completion that runs on the writer's queue, and writeFrames() runs that
 * whole sequence for a single video input. LibavLog swaps libav's global log callback for one that
 * stores every line in a static vector, which the level test reads.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "MediaSamples.hpp"
#include "MovieInspection.hpp"
#include <velk/base/FileManager.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/MovieWriter.hpp>
#include <velk/media/PixelBufferAdaptor.hpp>
#include "support/TempDir.hpp"
#include "support/ThreadScheduling.hpp"

namespace velk::media {
namespace {

using testing::inspectMovie;
using testing::makeFrame;
using testing::makeTone;

// What libav reports, through a log callback as a host that uses libav sets one.
class LibavLog {
public:
    // One captured log line: libav's level and its formatted text.
    struct Line {
        int level;
        std::string text;
    };
    // Takes libav's log, at the level the host asks for, until it goes.
    explicit LibavLog(int hostLevel) {
        // The level and callback are global to libav. The destructor puts back the default
        // callback and AV_LOG_INFO, not whatever level was set before.
        av_log_set_level(hostLevel);
        av_log_set_callback(&record);
    }
    ~LibavLog() {
        av_log_set_callback(&av_log_default_callback);
        av_log_set_level(AV_LOG_INFO);
    }
    // Returns a copy taken under the lock, since libav may call record from encoder threads while
    // the test reads.
    static std::vector<Line> lines() {
        std::lock_guard lock(mutex());
        return heard();
    }

private:
    static void record(void*, int level, const char* format, va_list arguments) {
        char text[512];
        // vsnprintf cuts text longer than 511 characters, so a line may be truncated but never
        // overflows.
        std::vsnprintf(text, sizeof text, format, arguments);
        std::lock_guard lock(mutex());
        heard().push_back({level, text});
    }
    // Function-local statics are made on first use, so the first log call finds the mutex and
    // vector ready.
    static std::mutex& mutex() {
        static std::mutex shared;
        return shared;
    }
    static std::vector<Line>& heard() {
        static std::vector<Line> lines;
        return lines;
    }
};

class MovieWriterTest : public ::testing::Test {
protected:
    std::shared_ptr<MovieWriter> makeWriter(const std::string& name) {
        base::Error error;
        auto writer = MovieWriter::create(dir.file(name), FileType::mp4, &error);
        // EXPECT rather than ASSERT, because this helper returns a value; on failure a null writer
        // comes back.
        EXPECT_TRUE(writer) << error.description;
        return writer;
    }

    // Waits (on a future, not a sleep) for the completion that runs on the writer's queue.
    static void finish(MovieWriter& writer) {
        std::promise<void> done;
        writer.finishWriting([&] { done.set_value(); });
        // A completion that never arrives fails after 60 s instead of hanging the test.
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }

    // Appends frames at the given times (seconds), the last one lasting `lastDuration` when positive.
    void writeFrames(MovieWriter& writer, int width, int height, const std::vector<double>& times,
                     double lastDuration = 0) {
        auto input = MovieWriterInput::makeVideo({.width = width, .height = height});
        writer.addInput(input);
        ASSERT_TRUE(writer.startWriting());
        // The session begins at the first frame's time, with a timescale of 600.
        writer.startSession(MediaTime::withSeconds(times.front(), 600));
        auto pool = PixelBufferPool::create(width, height);
        for (std::size_t i = 0; i < times.size(); ++i) {
            const bool last = i + 1 == times.size();
            // Only the last frame can carry an explicit length; the others get an invalid
            // duration, so the writer takes their length from the next frame's time.
            const auto duration = last && lastDuration > 0 ? MediaTime::withSeconds(lastDuration, 600) : MediaTime::invalid();
            ASSERT_TRUE(input->append(SampleBuffer::makeVideo(makeFrame(*pool, int(i)), MediaTime::withSeconds(times[i], 600), duration)));
        }
        finish(writer);
    }

    testing::TempDir dir;
};

TEST_F(MovieWriterTest, WritesPictureAndSoundOfTheAppendedLengthFromTheSessionStart) {
    auto writer = makeWriter("movie.mp4");
    auto video = MovieWriterInput::makeVideo({.width = 390, .height = 844});
    auto audio = MovieWriterInput::makeAudio({});
    writer->addInput(video);
    writer->addInput(audio);
    // The adaptor feeds the video input and supplies a 390x844 pixel buffer pool for the frames.
    PixelBufferAdaptor adaptor(video, 390, 844);
    ASSERT_TRUE(writer->startWriting());
    // The session begins at 100 s, with a timescale of 1000.
    const double start = 100;  // capture clocks rarely start at zero
    writer->startSession(MediaTime::withSeconds(start, 1000));
    // A frame and some sound from before the session are left out.
    EXPECT_TRUE(adaptor.append(makeFrame(*adaptor.pixelBufferPool(), 0), MediaTime::withSeconds(start - 0.5, 1000)));
    for (int i = 0; i < 90; ++i) {
        // Frame i lands at 100 + i/30 s, from 100.0 to about 102.967, and 90 frames of 1/30 s make
        // 3 s.
        ASSERT_TRUE(adaptor.append(makeFrame(*adaptor.pixelBufferPool(), i), MediaTime::make(i, 30) + MediaTime::make(100, 1)));
    }
    // Blocks -10 to -1 (10240 samples, about 0.23 s) fall before the session and are trimmed; the
    // final block, 129, is cut to 132300 - 132096 = 204 samples, so exactly 3 s follow the start.
    for (int block = -10; block * 1024 < 3 * 44100; ++block) {
        const int frames = std::min(1024, 3 * 44100 - block * 1024);
        ASSERT_TRUE(audio->append(makeTone(start + block * 1024 / 44100.0, frames)));
    }
    finish(*writer);

    ASSERT_EQ(writer->status(), MovieWriter::Status::completed) << writer->error()->description;
    const auto movie = inspectMovie(dir.file("movie.mp4"));
    ASSERT_TRUE(movie.readable);
    ASSERT_TRUE(movie.video);
    EXPECT_EQ(movie.video->codec, "h264");
    EXPECT_EQ(movie.video->decodedFrames, 90);
    EXPECT_NEAR(movie.video->duration, 3.0, 1e-3);
    ASSERT_TRUE(movie.audio);
    EXPECT_EQ(movie.audio->codec, "aac");
    EXPECT_EQ(movie.audio->sampleRate, 44100);
    EXPECT_EQ(movie.audio->channels, 1);
    // The decoded sample count, in seconds, must be within 0.05 of the 3 s appended after the
    // start.
    EXPECT_NEAR(movie.audio->decodedFrames / 44100.0, 3.0, 0.05);
    EXPECT_NEAR(movie.duration, 3.0, 0.05);
}

TEST_F(MovieWriterTest, RoundsOddFrameSizesDownToEven) {
    struct Case { int width, height, expectedWidth, expectedHeight; };
    // Odd sizes lose one pixel: 585 becomes 584 and 391x845 becomes 390x844; even sizes such as
    // 64x48 are kept.
    for (const Case& c : {Case{585, 1266, 584, 1266}, Case{391, 845, 390, 844}, Case{64, 48, 64, 48}}) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height) + ".mp4";
        auto writer = makeWriter(name);
        writeFrames(*writer, c.width, c.height, {0, 0.1, 0.2});
        ASSERT_EQ(writer->status(), MovieWriter::Status::completed) << name;
        const auto movie = inspectMovie(dir.file(name));
        ASSERT_TRUE(movie.video) << name;
        EXPECT_EQ(movie.video->width, c.expectedWidth) << name;
        EXPECT_EQ(movie.video->height, c.expectedHeight) << name;
        EXPECT_EQ(movie.video->decodedFrames, 3) << name;
    }
}

TEST_F(MovieWriterTest, EveryFrameKeepsItsLengthTheLastOneIncluded) {
    struct Case { const char* name; std::vector<double> times; double lastDuration; double expectedSpan; };
    // given: the last frame at 0.6 lasts 0.4, making 1.0 s; repeated: with no length the last
    // frame takes the previous gap of 0.1, making 0.7 s; single: one frame at 2 s, the session
    // start, lasts 0.25.
    for (const Case& c : {Case{"given.mp4", {0, 0.5, 0.6}, 0.4, 1.0},
                          Case{"repeated.mp4", {0, 0.5, 0.6}, 0, 0.7},
                          Case{"single.mp4", {2}, 0.25, 0.25}}) {
        auto writer = makeWriter(c.name);
        writeFrames(*writer, 64, 64, c.times, c.lastDuration);
        ASSERT_EQ(writer->status(), MovieWriter::Status::completed) << c.name;
        const auto movie = inspectMovie(dir.file(c.name));
        ASSERT_TRUE(movie.video) << c.name;
        EXPECT_NEAR(movie.video->duration, c.expectedSpan, 1e-3) << c.name;
        EXPECT_NEAR(movie.duration, c.expectedSpan, 1e-3) << c.name;
    }
}

TEST_F(MovieWriterTest, AWriterFedNothingFinishesWithAnErrorAndNoFile) {
    auto writer = makeWriter("empty.mp4");
    writer->addInput(MovieWriterInput::makeVideo({.width = 64, .height = 64}));
    ASSERT_TRUE(writer->startWriting());
    // No sample is ever appended, so finishing must fail with noMediaAppended and remove the file.
    writer->startSession(MediaTime::zero());
    finish(*writer);

    EXPECT_EQ(writer->status(), MovieWriter::Status::failed);
    ASSERT_TRUE(writer->error());
    EXPECT_EQ(writer->error()->code, int(MediaErrorCode::noMediaAppended));
    EXPECT_FALSE(writer->error()->description.empty());
    EXPECT_FALSE(base::FileManager::defaultManager().fileExists(dir.file("empty.mp4")));
}

TEST_F(MovieWriterTest, RefusesATakenPathAndAMissingFolder) {
    ASSERT_TRUE(base::FileManager::defaultManager().write(dir.file("taken.mp4"), "x"));
    struct Case { std::string path; MediaErrorCode code; };
    // Both paths are refused at create: an existing file with fileExists, a missing parent folder
    // with cannotCreateFile.
    for (const Case& c : {Case{dir.file("taken.mp4"), MediaErrorCode::fileExists},
                          Case{dir.file("missing/movie.mp4"), MediaErrorCode::cannotCreateFile}}) {
        base::Error error;
        EXPECT_FALSE(MovieWriter::create(c.path, FileType::mp4, &error)) << c.path;
        EXPECT_EQ(error.code, int(c.code)) << c.path;
    }
}

TEST_F(MovieWriterTest, NetworkOptimizedMovieHasItsIndexFirst) {
    // Both settings are written, so the check sees the index at the back without optimisation and
    // at the front with it.
    for (bool optimize : {false, true}) {
        const std::string name = optimize ? "front.mp4" : "back.mp4";
        auto writer = makeWriter(name);
        writer->setShouldOptimizeForNetworkUse(optimize);
        writeFrames(*writer, 64, 64, {0, 0.1});
        ASSERT_EQ(writer->status(), MovieWriter::Status::completed);
        EXPECT_EQ(inspectMovie(dir.file(name)).indexAtFront, optimize) << name;
    }
}

TEST_F(MovieWriterTest, RefusesBuffersBeforeTheSessionAndAfterFinishing) {
    auto writer = makeWriter("refused.mp4");
    auto input = MovieWriterInput::makeVideo({.width = 64, .height = 64});
    writer->addInput(input);
    auto pool = PixelBufferPool::create(64, 64);
    auto frame = [&](double t) { return SampleBuffer::makeVideo(makeFrame(*pool, 0), MediaTime::withSeconds(t, 600)); };
    // An input is not ready before writing starts, and appends before startSession are refused.
    EXPECT_FALSE(input->isReadyForMoreMediaData());
    ASSERT_TRUE(writer->startWriting());
    EXPECT_FALSE(input->append(frame(0))) << "no session yet";
    writer->startSession(MediaTime::zero());
    EXPECT_TRUE(input->isReadyForMoreMediaData());
    EXPECT_TRUE(input->append(frame(0)));
    // A sample without pixels and a sound sample on a video track are both refused, while the
    // writer keeps going.
    EXPECT_FALSE(input->append(SampleBuffer::makeVideo(nullptr, MediaTime::zero()))) << "no pixels";
    EXPECT_FALSE(input->append(makeTone(0, 100))) << "sound on a video track";
    input->markAsFinished();
    // After markAsFinished the input refuses further frames; the file still completes with the one
    // frame accepted.
    EXPECT_FALSE(input->append(frame(1)));
    finish(*writer);
    EXPECT_EQ(writer->status(), MovieWriter::Status::completed);
}

// A flood of frames, appended while the encoder is still opening: a real-time input keeps what it has room
// for and counts the rest as dropped; any other input waits and keeps every frame, on whatever thread.
TEST_F(MovieWriterTest, TheQueueStaysBoundedARealTimeInputCountsWhatItDropsAndOthersWait) {
    struct Case { const char* name; bool realTime; };
    for (const Case& c : {Case{"waits.mp4", false}, Case{"drops.mp4", true}}) {
        auto writer = makeWriter(c.name);
        auto input = MovieWriterInput::makeVideo({.width = 640, .height = 480});
        input->setExpectsMediaDataInRealTime(c.realTime);
        writer->addInput(input);
        ASSERT_TRUE(writer->startWriting());
        writer->startSession(MediaTime::zero());
        // Frames the writer still holds: what a flood costs in memory.
        std::atomic<int> held = 0;
        int mostHeld = 0;
        constexpr int kFrames = 60;
        int accepted = 0;
        for (int i = 0; i < kFrames; ++i) {
            ++held;
            std::shared_ptr<PixelBuffer> pixels(new PixelBuffer(640, 480), [&held](PixelBuffer* released) {
                --held;
                delete released;
            });
            // append's bool is added to the count: 1 when the frame was taken, 0 when refused.
            accepted += input->append(SampleBuffer::makeVideo(std::move(pixels), MediaTime::make(i, 30)));
            mostHeld = std::max(mostHeld, held.load());
        }
        // However fast frames come, no more than 10 buffers may be alive at once.
        EXPECT_LE(mostHeld, 10) << c.name << ": the writer's queue is bounded";
        // Each frame is either accepted or counted as dropped, with none lost between the two.
        EXPECT_EQ(accepted + static_cast<int>(input->droppedBufferCount()), kFrames) << c.name;
        // Whether a real-time flood outruns the encoder depends on the machine (a sanitizer build feeds slowly),
        // so only the waiting input's count is exact; the real-time one must account for every frame above.
        if (!c.realTime) {
            EXPECT_EQ(accepted, kFrames) << c.name;
        }
        finish(*writer);
        ASSERT_EQ(writer->status(), MovieWriter::Status::completed) << c.name;
        const auto movie = inspectMovie(dir.file(c.name));
        ASSERT_TRUE(movie.video) << c.name;
        // The file holds exactly the frames that were accepted.
        EXPECT_EQ(movie.video->decodedFrames, accepted) << c.name;
    }
}

// A movie's encoder runs as its host set the thread that writes it, a real-time one too: an encoder that stands back
// from its feeders falls behind and loses frames once other programs take every processor.
TEST_F(MovieWriterTest, AnEncoderKeepsItsHostsNicenessRealTimeOrNot) {
    struct Case {
        int hostNice;
        bool realTime;
    };
    // Niceness 0, 12 and 19 can usually be set by any user; -5 generally needs privilege and is
    // skipped when refused. The last case covers an input that is not real-time.
    const Case cases[] = {{0, true}, {12, true}, {19, true}, {-5, true}, {5, false}};
    int ran = 0;
    for (const Case& c : cases) {
        const std::string name = "nice" + std::to_string(c.hostNice) + (c.realTime ? "-live.mp4" : ".mp4");
        SCOPED_TRACE(name);
        bool permitted = false;
        std::shared_ptr<MovieWriter> writer;
        std::promise<testing::ThreadScheduling> encoder;
        // On a thread of its own, so that the runner's niceness stays as it was.
        std::thread host([&] {
            permitted = testing::setThreadScheduling({SCHED_OTHER, c.hostNice});
            if (!permitted) return;
            writer = makeWriter(name);
            auto input = MovieWriterInput::makeVideo({.width = 64, .height = 64});
            input->setExpectsMediaDataInRealTime(c.realTime);
            writer->addInput(input);
            // The callback reads the scheduling of the thread it runs on and hands it to the test
            // through the promise.
            writer->startWriting([&] { encoder.set_value(testing::threadScheduling()); });
        });
        // The host thread is joined before permitted is read; the writer it made lives on in the
        // shared pointer.
        host.join();
        if (!permitted) continue;  // a higher priority, without the privilege to ask for one
        ++ran;
        auto opened = encoder.get_future();
        ASSERT_EQ(opened.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(opened.get(), (testing::ThreadScheduling{SCHED_OTHER, c.hostNice}));
        // Cancelling and then finishing lets the writer end without any frames before the next
        // case starts.
        writer->cancelWriting();
        finish(*writer);
    }
    // A skip is reported only when no case could set its niceness.
    if (ran == 0) GTEST_SKIP() << "this system permits no change of a thread's niceness";
}

// libav's level is the host's: the writer's encoders and its file report their statistics and steps below libav's
// default level (information), where a host's log shows them only when it asks for more.
TEST_F(MovieWriterTest, ItReportsBelowLibavsDefaultLevelWhichStaysTheHosts) {
    // The host asks for verbose output, one step beyond libav's default of information.
    const LibavLog log(AV_LOG_VERBOSE);
    auto writer = makeWriter("reports.mp4");
    writer->setShouldOptimizeForNetworkUse(true);  // the index moved ahead of the media, as the upload copy has it
    auto video = MovieWriterInput::makeVideo({.width = 64, .height = 64});
    auto audio = MovieWriterInput::makeAudio({});
    writer->addInput(video);
    writer->addInput(audio);
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    auto pool = PixelBufferPool::create(64, 64);
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(video->append(SampleBuffer::makeVideo(makeFrame(*pool, i), MediaTime::make(i, 30))));
    }
    for (int block = 0; block * 1024 < 44100; ++block) ASSERT_TRUE(audio->append(makeTone(block * 1024 / 44100.0, 1024)));
    finish(*writer);
    ASSERT_EQ(writer->status(), MovieWriter::Status::completed) << writer->error()->description;

    // Writing must leave libav's level as the host set it.
    EXPECT_EQ(av_log_get_level(), AV_LOG_VERBOSE);
    EXPECT_TRUE(inspectMovie(dir.file("reports.mp4")).indexAtFront);
    const auto lines = LibavLog::lines();
    EXPECT_FALSE(lines.empty()) << "the encoders' statistics are still there for a host that asks";
    // libav's level numbers grow as importance falls, so every line must rank below information,
    // where a host's default log would not show it.
    for (const auto& line : lines) EXPECT_GT(line.level, AV_LOG_INFO) << line.text;
}

TEST_F(MovieWriterTest, ACancelledMovieLeavesNoFile) {
    auto writer = makeWriter("cancelled.mp4");
    auto input = MovieWriterInput::makeVideo({.width = 64, .height = 64});
    writer->addInput(input);
    ASSERT_TRUE(writer->startWriting());
    writer->startSession(MediaTime::zero());
    auto pool = PixelBufferPool::create(64, 64);
    EXPECT_TRUE(input->append(SampleBuffer::makeVideo(makeFrame(*pool, 0), MediaTime::zero())));
    writer->cancelWriting();
    // Once cancelled, the input refuses appends.
    EXPECT_FALSE(input->append(SampleBuffer::makeVideo(makeFrame(*pool, 1), MediaTime::make(1, 30))));
    finish(*writer);
    EXPECT_EQ(writer->status(), MovieWriter::Status::cancelled);
    // Cancelling leaves no file behind, not even a partial one.
    EXPECT_FALSE(base::FileManager::defaultManager().fileExists(dir.file("cancelled.mp4")));
}

}  // namespace
}  // namespace velk::media
