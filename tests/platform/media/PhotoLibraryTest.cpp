/*
 * Checks the shared photo library's authorization request. While the status is undetermined, it
 * asks the host prompt once, keeps the answer as its status, and delivers that answer on the main
 * thread even when the prompt answers from another thread. A denied status answers at once without
 * prompting. The library is a process-wide singleton, so the fixture clears its status and prompt
 * around every test. request() runs the main loop until the callback has fired.
 */
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <utility>

#include <velk/base/RunLoop.hpp>
#include <velk/media/PhotoLibrary.hpp>
#include "support/MainLoopFixture.hpp"

namespace velk::media {
namespace {

class PhotoLibraryTest : public testing::MainLoopFixture {
protected:
    PhotoLibraryTest() { reset(); }
    ~PhotoLibraryTest() override { reset(); }
    // Both constructor and destructor call this so no test sees another's status or prompt.
    static void reset() {
        PhotoLibrary::shared().setAuthorizationStatus(PermissionState::undetermined);
        PhotoLibrary::shared().setAuthorizationPrompt(nullptr);
    }

    // The answer, and whether it came on the main thread.
    std::optional<std::pair<bool, bool>> request() {
        std::optional<std::pair<bool, bool>> answer;
        PhotoLibrary::shared().requestAuthorization(
            [&answer](bool granted) { answer = {granted, base::RunLoop::main().isMainThread()}; });
        // If the bound passes with no answer, the empty optional makes the comparison fail rather
        // than hang.
        base::RunLoop::main().runUntil([&] { return answer.has_value(); }, 10);
        return answer;
    }
};

TEST_F(PhotoLibraryTest, AnUndecidedLibraryAsksOnceFromAnyThreadAndKeepsTheAnswer) {
    for (bool granted : {true, false}) {
        // Each pass starts undetermined again, or the second pass would reuse the first answer.
        reset();
        int asked = 0;
        PhotoLibrary::shared().setAuthorizationPrompt([&asked, granted](std::function<void(bool)> answer) {
            ++asked;
            std::thread([answer, granted] { answer(granted); }).join();  // a host's dialog answering elsewhere
        });
        EXPECT_EQ(request(), std::make_optional(std::make_pair(granted, true)));
        // The second request must come from the stored status, so asked stays at 1.
        EXPECT_EQ(request(), std::make_optional(std::make_pair(granted, true)));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(PhotoLibrary::shared().authorizationStatus(),
                  granted ? PermissionState::granted : PermissionState::denied);
    }
}

TEST_F(PhotoLibraryTest, ADeniedLibraryAnswersWithoutAsking) {
    bool asked = false;
    PhotoLibrary::shared().setAuthorizationPrompt([&asked](std::function<void(bool)> answer) {
        asked = true;
        answer(true);
    });
    // The prompt would grant, so a false answer and asked still false show the denied status was
    // used alone.
    PhotoLibrary::shared().setAuthorizationStatus(PermissionState::denied);
    EXPECT_EQ(request(), std::make_optional(std::make_pair(false, true)));
    EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace velk::media
