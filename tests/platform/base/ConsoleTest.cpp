/*
 * Checks the process-wide console. Each line goes to the installed handler, tagged with its level,
 * or to standard output when no handler is set. Lines are dropped while the console is off, and a
 * ConsoleCapture replaces the handler only for its own lifetime. Each test puts back the handler
 * returned by setHandler, so the shared console is left as it was found.
 */
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include <velk/base/Console.hpp>
#include "support/ConsoleCapture.hpp"

namespace velk::base {
namespace {

using Line = std::pair<Console::Level, std::string>;

TEST(Console, ACaptureTakesWholeLinesFromEveryThreadAndRestoresTheHandlerAfter) {
    std::vector<std::string> outer;
    // setHandler returns the previous handler, which the test puts back at the end.
    auto previous = console().setHandler([&](Console::Level, std::string_view line) { outer.emplace_back(line); });
    {
        testing::ConsoleCapture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 100; ++i) console().print("thread " + std::to_string(t));
            });
        }
        for (auto& thread : threads) thread.join();
        // Four threads printing 100 lines each must give exactly 400 whole lines, none lost or
        // merged.
        EXPECT_EQ(capture.lines().size(), 400u);
        EXPECT_TRUE(capture.contains("thread 3"));
    }
    console().print("after");
    // The outer handler heard nothing while the capture was alive and hears again once the capture
    // is destroyed.
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
    console().setHandler(std::move(previous));
}

TEST(Console, TheHandlerGetsEachLineOnceWithItsLevelAndNothingWhileTurnedOff) {
    std::vector<Line> heard;
    auto previous = console().setHandler([&](Console::Level level, std::string_view line) { heard.emplace_back(level, line); });
    // print sends at debug level; error and an explicit write at the error level both arrive as
    // error.
    console().print("fontName---------Inter");
    console().error("Failed to decode response");
    console().write(Console::Level::error, "Request failed with error: refused");
    // The two lines sent while the console is off never reach the handler.
    console().setEnabled(false);
    EXPECT_FALSE(console().isEnabled());
    console().print("dropped");
    console().error("dropped too");
    console().setEnabled(true);
    console().print("HTTP Response Code: 200");
    console().setHandler(std::move(previous));

    const std::vector<Line> expected{{Console::Level::debug, "fontName---------Inter"},
                                     {Console::Level::error, "Failed to decode response"},
                                     {Console::Level::error, "Request failed with error: refused"},
                                     {Console::Level::debug, "HTTP Response Code: 200"}};
    EXPECT_EQ(heard, expected);
}

TEST(Console, ALineToBeMadeIsMadeOnlyWhileTheConsoleIsOn) {
    std::vector<Line> heard;
    auto previous = console().setHandler([&](Console::Level level, std::string_view line) { heard.emplace_back(level, line); });
    int made = 0;
    const auto make = [&] {
        ++made;
        return "Time taken: " + std::to_string(made) + " seconds";
    };
    console().setEnabled(false);
    // While the console is off, the closure is not called at all, so made counts only the call
    // made while it is on.
    console().print(make);
    console().setEnabled(true);
    console().print(make);
    console().setHandler(std::move(previous));

    EXPECT_EQ(made, 1);
    EXPECT_EQ(heard, (std::vector<Line>{{Console::Level::debug, "Time taken: 1 seconds"}}));
}

TEST(Console, WithoutAHandlerLinesGoToStandardOutput) {
    // An empty handler sends lines to standard output. Errors go there too, each line ends with a
    // newline, and turning the console off still silences it.
    auto previous = console().setHandler({});
    ::testing::internal::CaptureStdout();
    console().print("to stdout");
    console().error("a failure, to stdout too");
    console().setEnabled(false);
    console().print("silenced");
    console().setEnabled(true);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\na failure, to stdout too\n");
    console().setHandler(std::move(previous));
}

}  // namespace
}  // namespace velk::base
