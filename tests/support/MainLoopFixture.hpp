#pragma once
#include <gtest/gtest.h>

#include "support/ManualMainLoop.hpp"

namespace velk::testing {

// A test fixture whose main run loop runs on a ManualClock, reset before and after each test.
class MainLoopFixture : public ::testing::Test {
protected:
    ManualMainLoop loop;
};

}  // namespace velk::testing
