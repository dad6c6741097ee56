/*
 * Tests export sessions that turn a recorded movie into an upload copy, and their failure and
 * cancel paths. record() writes an mp4 the way the screen recorder does: video frames at 30 per
 * second plus 1024-sample tone blocks, index at the end. It blocks on a promise until the writer's
 * completion fires. run() starts an export and waits up to 120 s for its completion, and size()
 * reads file sizes for the comparisons. Every file lives in the fixture's temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <future>

#include "MediaSamples.hpp"
#include "MovieInspection.hpp"
#include <velk/base/FileManager.hpp>
#include <velk/media/ExportSession.hpp>
#include <velk/media/MediaError.hpp>
#include <velk/media/MovieWriter.hpp>
#include "support/TempDir.hpp"

namespace velk::media {
namespace {

using testing::inspectMovie;

class ExportSessionTest : public ::testing::Test {
protected:
    // A recording as the screen recorder makes one: picture and sound, index at the end.
    std::string record(const std::string& name, int width, int height, int quality, double seconds) {
        // Paths come from the fixture's temporary folder, so every test writes its own fresh
        // files.
        const std::string path = dir.file(name);
        auto writer = MovieWriter::create(path, FileType::mp4);
        auto video = MovieWriterInput::makeVideo({.width = width, .height = height, .quality = quality});
        auto audio = MovieWriterInput::makeAudio({});
        writer->addInput(video);
        writer->addInput(audio);
        writer->startWriting();
        writer->startSession(MediaTime::zero());
        auto pool = PixelBufferPool::create(width, height);
        // Frames at 30 per second: 1 s gives 30 frames, 0.5 s gives 15.
        const int frames = static_cast<int>(seconds * 30);
        for (int i = 0; i < frames; ++i) {
            video->append(SampleBuffer::makeVideo(testing::makeFrame(*pool, i), MediaTime::make(i, 30)));
        }
        // Blocks start at every multiple of 1024 below the end, so the last block can run past it:
        // for 1 s the starts 0 to 44032 give 44 blocks, 45056 samples.
        for (int start = 0; start < seconds * 44100; start += 1024) audio->append(testing::makeTone(start / 44100.0, 1024));
        std::promise<void> done;
        writer->finishWriting([&] { done.set_value(); });
        // The completion runs on the writer's queue; the future makes this call block until it has
        // run.
        done.get_future().wait();
        EXPECT_EQ(writer->status(), MovieWriter::Status::completed);
        return path;
    }

    static void run(ExportSession& session) {
        std::promise<void> done;
        session.exportAsynchronously([&] { done.set_value(); });
        // A completion that never comes fails the test after 120 s instead of hanging it.
        ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(120)), std::future_status::ready);
    }

    std::uint64_t size(const std::string& path) {
        // A missing file counts as size 0.
        return base::FileManager::defaultManager().fileSize(path).value_or(0);
    }

    testing::TempDir dir;
};

TEST_F(ExportSessionTest, UploadCopyIsPlayableIndexedAtTheFrontAndNoLargerThanItsInput) {
    struct Case { const char* name; int width, height, quality, expectedHeight; };
    // A sharp large recording shrinks when re-encoded (and scaled down); a coarse small one would grow,
    // so the input itself goes out, only its index moved.
    for (const Case& c : {Case{"sharp.mp4", 585, 1266, 18, 960}, Case{"coarse.mp4", 390, 844, 51, 844}}) {
        const std::string input = record(c.name, c.width, c.height, c.quality, 1);
        base::Error error;
        auto session = ExportSession::create(input, ExportPreset::mediumQuality, &error);
        ASSERT_TRUE(session) << error.description;
        session->setOutputPath(dir.file(std::string("upload-") + c.name));
        // Network optimisation asks for the index ahead of the media, which indexAtFront checks
        // below.
        session->setShouldOptimizeForNetworkUse(true);
        run(*session);

        ASSERT_EQ(session->status(), ExportSession::Status::completed) << c.name << ": " << session->error()->description;
        const auto movie = inspectMovie(session->outputPath());
        ASSERT_TRUE(movie.readable) << c.name;
        EXPECT_TRUE(movie.indexAtFront) << c.name;
        // Whichever way the copy is made, it must not be larger than the recording it came from.
        EXPECT_LE(size(session->outputPath()), size(input)) << c.name;
        ASSERT_TRUE(movie.video && movie.audio) << c.name;
        EXPECT_EQ(movie.video->codec, "h264");
        EXPECT_EQ(movie.audio->codec, "aac");
        // One recorded second at 30 frames per second gives 30 decoded frames.
        EXPECT_EQ(movie.video->decodedFrames, 30) << c.name;
        EXPECT_NEAR(movie.duration, 1.0, 0.05) << c.name;
        EXPECT_EQ(movie.video->height, c.expectedHeight) << c.name;
        struct stat info {};
        ASSERT_EQ(::stat(session->outputPath().c_str(), &info), 0) << c.name;
        // Only the owner's read and write bits may be set on the copy.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name << ": the copy is its user's alone";
    }
}

TEST_F(ExportSessionTest, FailsClearlyWithoutAMovieOrWithATakenOutput) {
    base::Error error;
    ASSERT_TRUE(base::FileManager::defaultManager().write(dir.file("notes.txt"), "not a movie"));
    // A text file cannot be opened as a movie, so no session is made and the error says
    // cannotOpenFile.
    EXPECT_FALSE(ExportSession::create(dir.file("notes.txt"), ExportPreset::mediumQuality, &error));
    EXPECT_EQ(error.code, int(MediaErrorCode::cannotOpenFile));

    const std::string input = record("input.mp4", 64, 64, 23, 0.5);
    // A one-byte file takes the output path; its size of 1 afterwards shows the export did not
    // overwrite it.
    ASSERT_TRUE(base::FileManager::defaultManager().write(dir.file("taken.mp4"), "x"));
    auto session = ExportSession::create(input, ExportPreset::mediumQuality);
    session->setOutputPath(dir.file("taken.mp4"));
    run(*session);
    EXPECT_EQ(session->status(), ExportSession::Status::failed);
    EXPECT_EQ(session->error()->code, int(MediaErrorCode::fileExists));
    EXPECT_EQ(size(dir.file("taken.mp4")), 1u) << "the existing file is left alone";
}

TEST_F(ExportSessionTest, ACancelledExportEndsCancelledWithoutOutput) {
    auto session = ExportSession::create(record("input.mp4", 64, 64, 23, 0.5), ExportPreset::mediumQuality);
    session->setOutputPath(dir.file("out.mp4"));
    // Cancelled before it starts, the export still calls its completion, so run() returns and the
    // status reads cancelled.
    session->cancelExport();
    run(*session);
    EXPECT_EQ(session->status(), ExportSession::Status::cancelled);
    EXPECT_FALSE(base::FileManager::defaultManager().fileExists(dir.file("out.mp4")));
}

}  // namespace
}  // namespace velk::media
