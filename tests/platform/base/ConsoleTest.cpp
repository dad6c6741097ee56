#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <velk/base/Console.hpp>
#include "support/ConsoleCapture.hpp"

namespace velk::base {
namespace {

TEST(Console, ACaptureTakesWholeLinesFromEveryThreadAndRestoresTheSinkAfter) {
    std::vector<std::string> outer;
    auto previous = console().setSink([&](std::string_view line) { outer.emplace_back(line); });
    {
        testing::ConsoleCapture capture;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 100; ++i) console().print("thread " + std::to_string(t));
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(capture.lines().size(), 400u);
        EXPECT_TRUE(capture.contains("thread 3"));
    }
    console().print("after");
    EXPECT_EQ(outer, std::vector<std::string>{"after"});
    console().setSink(std::move(previous));
}

}  // namespace
}  // namespace velk::base
