/*
 * Checks that a gesture publisher on a view reports each recognized tap to its delegate and holds
 * that delegate only weakly. After the receiver is released, a second tap reaches no one and the
 * delegate pointer is left expired.
 */
#include <gtest/gtest.h>

#include "support/MainLoopFixture.hpp"
#include <velk/agent/GesturePublisher.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

// Records the kind of each gesture it is told about, in arrival order, so the test can compare the
// whole sequence at once.
class Receiver : public GesturePublisherDelegate {
public:
    void didReceive(const GestureType& type) override { kinds.push_back(type.kind); }
    std::vector<GestureType::Kind> kinds;
};

class GesturePublisherTest : public testing::MainLoopFixture {};

TEST_F(GesturePublisherTest, ATapReachesTheDelegateWhileItLives) {
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    auto view = std::make_shared<ui::View>(gfx::Rect{0, 0, 100, 100});
    window->addSubview(view);
    ui::testing::Driver driver(window, loop.clock());
    auto publisher = GesturePublisher::make(view, {GestureType::Kind::tap, std::make_shared<ui::TapGestureRecognizer>()});
    auto receiver = std::make_shared<Receiver>();
    publisher->delegate = receiver;

    driver.tap(*view);
    EXPECT_EQ(receiver->kinds, std::vector<GestureType::Kind>{GestureType::Kind::tap});
    receiver.reset();
    driver.tap(*view);  // nobody left to tell
    EXPECT_TRUE(publisher->delegate.expired());
}

}  // namespace
}  // namespace velk
