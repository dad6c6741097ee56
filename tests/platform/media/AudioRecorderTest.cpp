/*
 * Tests AudioRecorder on a generated tone, writing into a temporary folder and driving time with
 * the fixture's main loop. Each recording is checked by inspecting the written file for codec,
 * sample rate, channels and decoded length. The other tests cover the recorder's failure on an
 * empty recording, its replacement of an existing file and its refusal of a missing folder.
 */
#include <gtest/gtest.h>

#include "MovieInspection.hpp"
#include <velk/base/FileManager.hpp>
#include <velk/media/AudioRecorder.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include <velk/media/MediaError.hpp>
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"

namespace velk::media {
namespace {

class AudioRecorderTest : public testing::MainLoopFixture {
protected:
    std::shared_ptr<AudioRecorder> makeRecorder(const std::string& name) {
        base::Error error;
        // Default settings are passed; the first test shows they give mono AAC at 44100 Hz.
        auto recorder = AudioRecorder::create(dir.file(name), {}, &error);
        EXPECT_TRUE(recorder) << error.description;
        // The generated tone is the only input, so what gets recorded depends only on how far the
        // loop is advanced.
        recorder->setAudioSource(GeneratedAudioSource::makeTone());
        return recorder;
    }

    testing::TempDir dir;
};

TEST_F(AudioRecorderTest, PausedAndResumedRecordingHoldsTheTimeSpentRecordingInOneAacFile) {
    auto recorder = makeRecorder("100.m4a");
    // Metering is switched on before recording so averagePower has a level to report.
    recorder->setMeteringEnabled(true);
    bool finished = false;
    recorder->setFinishHandler([&](bool successfully) { finished = successfully; });

    ASSERT_TRUE(recorder->record());
    // 2 seconds recorded, then 1 paused, then 1 more: the file and currentTime must hold 3
    // seconds, not 4.
    loop.advance(2);
    recorder->pause();
    EXPECT_FALSE(recorder->isRecording());
    loop.advance(1);  // not heard
    ASSERT_TRUE(recorder->record());
    EXPECT_TRUE(recorder->isRecording());
    loop.advance(1);
    EXPECT_NEAR(recorder->averagePower(), -17.0, 1.0);  // the tone's level, 0.2 of full scale
    recorder->stop();

    // The finish handler has already run when stop returns, with true for a good recording.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_NEAR(recorder->currentTime(), 3.0, 0.03);
    const auto sound = testing::inspectMovie(dir.file("100.m4a"));
    ASSERT_TRUE(sound.readable);
    EXPECT_FALSE(sound.video);
    ASSERT_TRUE(sound.audio);
    EXPECT_EQ(sound.audio->codec, "aac");
    EXPECT_EQ(sound.audio->sampleRate, 44100);
    EXPECT_EQ(sound.audio->channels, 1);
    // Decoded frames at 44100 per second must come within 0.05 s of the 3 seconds recorded.
    EXPECT_NEAR(sound.audio->decodedFrames / 44100.0, 3.0, 0.05);
}

TEST_F(AudioRecorderTest, ARecordingOfNothingFailsAndLeavesNoFile) {
    auto recorder = makeRecorder("empty.m4a");
    std::optional<bool> finished;
    recorder->setFinishHandler([&](bool successfully) { finished = successfully; });
    ASSERT_TRUE(recorder->record());
    // Stopping without advancing the loop appends no audio, so the recording fails.
    recorder->stop();

    EXPECT_EQ(finished, false);
    ASSERT_TRUE(recorder->error());
    EXPECT_EQ(recorder->error()->code, int(MediaErrorCode::noMediaAppended));
    // A failed recording must remove the file it created.
    EXPECT_FALSE(base::FileManager::defaultManager().fileExists(dir.file("empty.m4a")));
    recorder->stop();  // a second stop does nothing
    EXPECT_FALSE(recorder->record()) << "a stopped recorder stays stopped";
}

TEST_F(AudioRecorderTest, ReplacesAnEarlierFileOfTheSameName) {
    ASSERT_TRUE(base::FileManager::defaultManager().write(dir.file("same.m4a"), "an older recording"));
    auto recorder = makeRecorder("same.m4a");
    ASSERT_TRUE(recorder->record());
    // Only half a second is recorded, so a decoded length of 0.5 s shows the older file was
    // replaced.
    loop.advance(0.5);
    recorder->stop();
    const auto sound = testing::inspectMovie(dir.file("same.m4a"));
    ASSERT_TRUE(sound.audio);
    EXPECT_NEAR(sound.audio->decodedFrames / 44100.0, 0.5, 0.05);
}

TEST_F(AudioRecorderTest, RefusesAFolderThatCannotTakeTheFile) {
    base::Error error;
    // The folder "missing" does not exist in the temporary directory, so create fails with
    // cannotCreateFile before any recording, and the description names the folder.
    EXPECT_FALSE(AudioRecorder::create(dir.file("missing/1.m4a"), {}, &error));
    EXPECT_EQ(error.code, int(MediaErrorCode::cannotCreateFile));
    EXPECT_NE(error.description.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace velk::media
