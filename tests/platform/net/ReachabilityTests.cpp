/*
 * Checks that a provider set with setProvider overrides the reachability answer for both true and
 * false, and that nullptr restores the system's own answer.
 */
#include <gtest/gtest.h>

#include <velk/net/Reachability.hpp>

namespace velk::net {
namespace {

TEST(ReachabilityTest, AnInjectedProviderDecidesUntilItIsRemoved) {
    bool systemAnswer = Reachability::isConnectedToNetwork();
    for (bool answer : {true, false}) {
        Reachability::setProvider([answer] { return answer; });
        EXPECT_EQ(Reachability::isConnectedToNetwork(), answer);
    }
    Reachability::setProvider(nullptr);
    EXPECT_EQ(Reachability::isConnectedToNetwork(), systemAnswer);
}

}  // namespace
}  // namespace velk::net
