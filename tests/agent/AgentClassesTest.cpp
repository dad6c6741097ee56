#include <gtest/gtest.h>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {
namespace {

// No start-up has run in this test: the agent's classes are known from the start, so a view loads on its own.
TEST(AgentClassesTest, AViewLoadsWithoutAStartUp) {
    EXPECT_TRUE(ui::ClassRegistry::shared().contains("CustomButtonView"));
    auto view = ui::View::loadFromNib<CustomButtonView>();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->buttonFeedback.lock());
}

}  // namespace
}  // namespace velk
