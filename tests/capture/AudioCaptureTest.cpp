/*
 * Exercises the audio capture through its start and stop calls and through the "recordOrPause"
 * notification that pauses or resumes it. A subclass counts each notification that reaches the
 * handler, and a delegate counts stop callbacks, so tests can see both when the capture listens
 * and what it tells its owner. The fixture's manual clock is advanced to record time, so file
 * lengths can be checked against the seconds advanced. Other tests cover file naming and
 * permissions, a recorder that cannot be made, and the threads on which a permission answer
 * arrives.
 */
#include <sys/stat.h>

#include <thread>

#include "CaptureFixture.hpp"
#include <velk/base/NotificationCenter.hpp>
#include <velk/base/TextObject.hpp>
#include <velk/capture/AudioCapture.hpp>
#include <velk/capture/AudioCaptureDelegate.hpp>
#include <velk/capture/AudioRecorderManager.hpp>
#include <velk/media/AudioRecorder.hpp>
#include <velk/media/PlayerItem.hpp>

namespace velk {
namespace {

// Counts the notifications that reach the handler.
class CountingCapture : public AudioCapture {
public:
    // The call is counted before it is forwarded, so it is counted even when the base handler
    // ignores the sender.
    void recordOrPause(const std::shared_ptr<base::Object>& sender) override {
        ++handled;
        AudioCapture::recordOrPause(sender);
    }
    int handled = 0;
};

class StopCounter : public AudioCaptureDelegate {
public:
    void audioCaptureDidStop() override { ++stops; }
    int stops = 0;
};

class AudioCaptureTest : public testing::CaptureFixture {
protected:
    static void post(const std::string& text) {
        // The text travels as a TextObject sender, which is what the handler parses.
        base::NotificationCenter::defaultCenter().post("recordOrPause", std::make_shared<base::TextObject>(text));
    }
    // This is true only while a recorder exists and is capturing; a paused or stopped capture
    // gives false.
    bool recording() const { return capture->audioRecord && capture->audioRecord->isRecording(); }

    std::shared_ptr<CountingCapture> capture = std::make_shared<CountingCapture>();
    std::shared_ptr<StopCounter> delegate = std::make_shared<StopCounter>();
};

TEST_F(AudioCaptureTest, PauseAndResumeByNotificationKeepOnlyTheTimeRecordedInOneFile) {
    capture->delegate = delegate;
    const std::optional<std::string> path = capture->startRecording();
    // Named after the second it started, in the recordings folder of the documents.
    ASSERT_EQ(path, documents.file("recordAudio/1700000000.m4a"));
    EXPECT_EQ(capture->audioFilePath, path);
    // One second is recorded, then five are paused, then one more is recorded; only the 2 recorded
    // seconds may end up in the single file.
    loop.advance(1);
    post("0");
    EXPECT_TRUE(capture->isPause);
    EXPECT_FALSE(recording());
    loop.advance(5);  // not heard
    post("1");
    EXPECT_FALSE(capture->isPause);
    EXPECT_TRUE(recording());
    loop.advance(1);
    post("0");
    capture->stopRecording();  // a paused recording is completed too

    // Stopping drops the recorder and tells the delegate exactly once.
    EXPECT_FALSE(capture->audioRecord);
    EXPECT_EQ(delegate->stops, 1);
    const auto item = media::PlayerItem::withURL(base::URL::fileURL(*path));
    ASSERT_EQ(item->status(), media::PlayerItem::Status::readyToPlay);
    // 1 + 1 seconds were recorded, and the 5 paused seconds must not show in the length.
    EXPECT_NEAR(item->duration().seconds(), 2.0, 0.1);
}

TEST_F(AudioCaptureTest, OnlyAWholeNumberZeroPausesAndATextlessSenderChangesNothing) {
    // A sign or extra leading zeros still parse as the integer zero. A fraction, letters, a
    // leading space, an empty string or two signs do not, and recording then goes on.
    const struct {
        std::string text;
        bool pauses;
    } cases[] = {{"0", true}, {"00", true}, {"+0", true}, {"-0", true},
                 {"0.0", false}, {"abc", false}, {" 0", false}, {"", false}, {"+-0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        ASSERT_TRUE(capture->startRecording());
        post(c.text);
        EXPECT_EQ(capture->isPause, c.pauses);
        EXPECT_EQ(recording(), !c.pauses);
        capture->stopRecording();
        // Reset by hand so each case starts unpaused.
        capture->isPause = false;
    }
    ASSERT_TRUE(capture->startRecording());
    // A post with no sender and one whose sender carries no text are both ignored.
    base::NotificationCenter::defaultCenter().post("recordOrPause");
    base::NotificationCenter::defaultCenter().post("recordOrPause", std::make_shared<base::Object>());
    EXPECT_FALSE(capture->isPause);
    EXPECT_TRUE(recording());
    capture->stopRecording();
}

TEST_F(AudioCaptureTest, TheNotificationIsHandledOnceOnTheMainQueueAndOnlyWhileRecording) {
    // The count stays at 0 here, so no observer exists before the first start.
    post("0");  // before any start
    EXPECT_EQ(capture->handled, 0);

    ASSERT_TRUE(capture->startRecording());
    // Starting twice must still register only one observer, which the count of 1 below checks.
    ASSERT_TRUE(capture->startRecording());  // a second start does not listen twice
    post("0");
    EXPECT_EQ(capture->handled, 1);

    // A post from another thread is not handled on that thread but queued for the main queue.
    std::thread host([] { post("1"); });
    host.join();
    EXPECT_EQ(capture->handled, 1);  // waits for the main queue
    // isPause still holds the earlier "0" until the queued "1" is handled.
    EXPECT_TRUE(capture->isPause);
    // Running the main loop delivers the queued post, which resumes recording.
    loop.advance(0);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(capture->handled, 2);
    EXPECT_FALSE(capture->isPause);
    EXPECT_TRUE(recording());

    capture->stopRecording();
    // After the stop the observer is gone, so the count stays at 2.
    post("0");
    EXPECT_EQ(capture->handled, 2);
}

TEST_F(AudioCaptureTest, AStopWithNothingStartedStillTellsTheDelegate) {
    capture->delegate = delegate;
    // The delegate hears a stop even when no recorder was ever made.
    capture->stopRecording();
    EXPECT_EQ(delegate->stops, 1);
    EXPECT_FALSE(capture->audioRecord);
}

TEST_F(AudioCaptureTest, TheStopTellsWhetherACompleteFileIsThere) {
    const struct {
        const char* name;
        bool start;
        double seconds;
        bool complete;
    } cases[] = {
        {"nothing started", false, 0, false},
        {"stopped before the first buffer", true, 0, false},
        {"a second recorded", true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> path;
        if (c.start) {
            path = capture->startRecording();
            ASSERT_TRUE(path);
        }
        // With zero seconds advanced no buffer has been written, so the stop reports no complete
        // file.
        loop.advance(c.seconds);
        EXPECT_EQ(capture->stopRecording(), c.complete);
        if (path) {
            // No empty file is left behind to be picked up later.
            EXPECT_EQ(base::FileManager::defaultManager().fileExists(*path), c.complete);
        }
        loop.advance(1);  // the next recording gets a file of its own
    }
}

TEST_F(AudioCaptureTest, ARecordingAndItsFolderAreTheOwnersAlone) {
    const mode_t previous = ::umask(0);  // the modes are the agent's own, not the host's umask
    const std::optional<std::string> path = capture->startRecording();
    loop.advance(1);
    // The file is completed before the umask is put back, so creating both the folder and the file
    // ran under a zero mask.
    const bool complete = capture->stopRecording();
    ::umask(previous);
    ASSERT_TRUE(path && complete);
    struct stat file {}, folder {};
    ASSERT_EQ(::stat(path->c_str(), &file), 0);
    ASSERT_EQ(::stat(documents.file("recordAudio").c_str(), &folder), 0);
    // With a zero umask these bits are exactly the modes the capture asked for: read and write for
    // the owner only on the file, and full access for the owner only on the folder.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(AudioCaptureTest, ARecorderThatCannotBeMadeIsReportedAndNothingListens) {
    // A file where the recordings folder belongs.
    ASSERT_TRUE(base::FileManager::defaultManager().write(documents.file("recordAudio"), "in the way"));
    // Creating the folder fails, so start returns no path and logs the recorder-creation error.
    EXPECT_FALSE(capture->startRecording());
    EXPECT_TRUE(console.contains("Error creating AVAudioRecorder: "));
    EXPECT_FALSE(capture->audioRecord);
    // The failed start registered no observer, so the post never reaches the handler.
    post("0");
    EXPECT_EQ(capture->handled, 0);
}

TEST_F(AudioCaptureTest, ADecidedPermissionAnswersAtOnceAnUndecidedOneLaterOnTheMainQueue) {
    auto& session = media::AudioSession::sharedInstance();
    // A settled permission answers synchronously, inside the request call.
    for (auto [permission, granted] : {std::pair{media::RecordPermission::granted, true},
                                       std::pair{media::RecordPermission::denied, false}}) {
        session.setRecordPermission(permission);
        std::optional<bool> answer;
        AudioRecorderManager::shared().requestRecordPermission([&](bool yes) { answer = yes; });
        EXPECT_EQ(answer, granted);
    }

    session.setRecordPermission(media::RecordPermission::undetermined);
    std::function<void(bool)> userAnswer;
    // The prompt keeps the answer callback instead of calling it, which leaves the request
    // pending.
    session.setRecordPermissionPrompt([&](std::function<void(bool)> answer) { userAnswer = std::move(answer); });
    std::optional<bool> answer;
    AudioRecorderManager::shared().requestRecordPermission([&](bool yes) { answer = yes; });
    ASSERT_TRUE(userAnswer);
    // The answer is given on another thread.
    std::thread system([&] { userAnswer(false); });
    system.join();
    // Nothing is delivered until the main run loop runs; after that, the false answer reaches the
    // callback.
    EXPECT_FALSE(answer);
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(answer, false);
}

}  // namespace
}  // namespace velk
