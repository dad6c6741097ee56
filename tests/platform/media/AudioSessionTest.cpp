/*
 * Tests the shared audio session's record-permission flow, its activation with an injected error,
 * and the default audio source's fallback and replacement. The fixture resets the singleton's
 * permission, prompt, activation error and active state both before and after each test, because
 * the one shared instance would otherwise carry state from one test into the next. request() asks
 * for permission and checks that the callback did not run inside the call. It then spins the main
 * run loop until an answer arrives or the limit runs out, so every permission test depends on the
 * main loop being driven here.
 */
#include <gtest/gtest.h>

#include <thread>

#include <velk/base/RunLoop.hpp>
#include <velk/media/AudioSession.hpp>
#include <velk/media/AudioSource.hpp>
#include <velk/media/GeneratedAudioSource.hpp>
#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"

namespace velk::media {
namespace {

class AudioSessionTest : public testing::MainLoopFixture {
protected:
    // Resetting on construction guards against state left by an earlier test; the destructor's
    // reset does the same for the next one.
    AudioSessionTest() { reset(); }
    ~AudioSessionTest() override { reset(); }

    static void reset() {
        auto& session = AudioSession::sharedInstance();
        session.setRecordPermission(RecordPermission::undetermined);
        session.setRecordPermissionPrompt(nullptr);
        session.setActivationError(std::nullopt);
        session.setActive(false);
    }

    // Asks for the permission; the answer and whether it came on the main thread.
    std::optional<std::pair<bool, bool>> request() {
        // Stays empty when no answer came before runUntil gave up, which the callers' ASSERT_TRUE
        // reports.
        std::optional<std::pair<bool, bool>> answer;
        AudioSession::sharedInstance().requestRecordPermission([&](bool granted) {
            // The second field is read at callback time, so it tells which thread actually
            // delivered the answer.
            answer = {granted, base::RunLoop::main().isMainThread()};
        });
        EXPECT_FALSE(answer) << "answers never arrive inside the request";
        // The callback fills answer only once the main loop runs, so the loop is pumped here until
        // the predicate holds or the limit of 10 ends it.
        base::RunLoop::main().runUntil([&] { return answer.has_value(); }, 10);
        return answer;
    }
};

TEST_F(AudioSessionTest, ADecidedPermissionAnswersOnTheMainQueueWithoutAsking) {
    int asked = 0;
    // The prompt answers yes at once and counts its calls; a decided permission must never reach
    // it, so asked stays 0.
    AudioSession::sharedInstance().setRecordPermissionPrompt([&](auto answer) { ++asked, answer(true); });
    // Each decided state is answered from the stored value: granted gives true, denied gives
    // false.
    for (auto permission : {RecordPermission::granted, RecordPermission::denied}) {
        AudioSession::sharedInstance().setRecordPermission(permission);
        const auto answer = request();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->first, permission == RecordPermission::granted);
        EXPECT_TRUE(answer->second);
    }
    EXPECT_EQ(asked, 0);
}

TEST_F(AudioSessionTest, AnUndeterminedPermissionAsksOnceAndKeepsTheAnswer) {
    int asked = 0;
    // The user answers later, on another thread, as a system dialog would.
    AudioSession::sharedInstance().setRecordPermissionPrompt([&](auto answer) {
        ++asked;
        // A detached thread answers later, off the main thread; the session must carry the answer
        // back to the main queue for answer->second to be true.
        std::thread([answer] { answer(false); }).detach();
    });
    EXPECT_EQ(AudioSession::sharedInstance().recordPermission(), RecordPermission::undetermined);
    auto answer = request();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->first);
    EXPECT_TRUE(answer->second) << "delivered on the main queue";
    // The prompt's answer is kept as the session's permission.
    EXPECT_EQ(AudioSession::sharedInstance().recordPermission(), RecordPermission::denied);

    // The second request is answered from the stored denied state, so the prompt is not called
    // again and asked stays 1.
    answer = request();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->first);
    EXPECT_EQ(asked, 1);
}

TEST_F(AudioSessionTest, ActivationReportsTheErrorSetForIt) {
    auto& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::Category::playAndRecord);
    EXPECT_EQ(session.category(), AudioSession::Category::playAndRecord);
    EXPECT_TRUE(session.setActive(true));
    EXPECT_TRUE(session.isActive());

    session.setActive(false);
    // With an activation error set, the next setActive(true) fails, copies the error out and
    // leaves the session inactive.
    session.setActivationError(base::Error{"audio", 561017449, "The audio device is in use"});
    base::Error error;
    EXPECT_FALSE(session.setActive(true, &error));
    EXPECT_EQ(error.description, "The audio device is in use");
    EXPECT_FALSE(session.isActive());
}

TEST(AudioSourceTest, DefaultSourceFallsBackToAToneAndCanBeReplaced) {
    {
        testing::ConsoleCapture console;
        auto source = AudioSource::makeDefault();
        // The tone fallback only appears without a capture device, so a machine that has one skips
        // the rest.
        if (source->kind() == AudioSource::Kind::device) GTEST_SKIP() << "this machine has a capture device";
        EXPECT_EQ(source->kind(), AudioSource::Kind::tone);
        // The console capture records the fallback's notice while the source is made.
        EXPECT_TRUE(console.contains("No audio capture device"));
    }
    // The replacement factory is given the requested rate and channel count.
    AudioSource::setDefaultFactory([](int rate, int channels) { return GeneratedAudioSource::makeSilence(rate, channels); });
    auto replaced = AudioSource::makeDefault(16000, 2);
    // Cleared right after use and before the checks, so the replacement does not outlive this
    // test.
    AudioSource::setDefaultFactory(nullptr);
    EXPECT_EQ(replaced->kind(), AudioSource::Kind::silence);
    EXPECT_EQ(replaced->sampleRate(), 16000);
    EXPECT_EQ(replaced->channels(), 2);
}

}  // namespace
}  // namespace velk::media
