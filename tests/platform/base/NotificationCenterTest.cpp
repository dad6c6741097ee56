/*
 * Checks a name-keyed observer registry: addObserver returns a token that keeps a callback
 * registered, and post calls the callbacks for that name right away on the posting thread. An
 * optional sender filter narrows which posts reach a callback. Dropping a token ends its
 * registration, even partway through a post that is already delivering. A token may also be
 * released after its center is gone.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <velk/base/NotificationCenter.hpp>

namespace velk::base {
namespace {

TEST(NotificationCenter, DeliversSynchronouslyOnThePostingThreadToObserversOfTheName) {
    NotificationCenter center;
    std::vector<std::string> received;
    std::thread::id deliveredOn;
    auto token = center.addObserver("keyboardWillShow", [&](const Notification& note) {
        received.push_back(textOr(note.userInfo, "frame"));
        deliveredOn = std::this_thread::get_id();
    });
    // This observer is registered but its name never matches, so a "wrong" entry in received would
    // mean post delivers across names.
    auto other = center.addObserver("other", [&](const Notification&) { received.push_back("wrong"); });

    center.post("keyboardWillShow", nullptr, Value{{"frame", "0 0 10 10"}});
    EXPECT_EQ(received, std::vector<std::string>{"0 0 10 10"});

    // Post runs the callback before it returns, so after join deliveredOn must hold the poster
    // thread's id and not the test thread's.
    std::thread poster([&] { center.post("keyboardWillShow"); });
    const auto posterId = poster.get_id();
    poster.join();
    EXPECT_EQ(deliveredOn, posterId);
    EXPECT_EQ(received.size(), 2u);
}

TEST(NotificationCenter, AnObjectFilterTakesOnlyThatSender) {
    NotificationCenter center;
    auto sender = std::make_shared<Object>();
    auto stranger = std::make_shared<Object>();
    int filtered = 0;
    int all = 0;
    auto filteredToken = center.addObserver("changed", [&](const Notification&) { ++filtered; }, sender);
    auto allToken = center.addObserver("changed", [&](const Notification&) { ++all; });

    center.post("changed", sender);
    // Of the three posts the filtered observer counts only the first, since both a stranger and a
    // null sender fail its filter, while the unfiltered observer counts all three.
    center.post("changed", stranger);
    center.post("changed");
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(all, 3);
}

TEST(NotificationCenter, ADroppedTokenIsNotCalledEvenDuringAPost) {
    NotificationCenter center;
    int first = 0;
    int second = 0;
    std::shared_ptr<NotificationCenter::Token> secondToken;
    auto firstToken = center.addObserver("n", [&](const Notification&) {
        ++first;
        // The second token is dropped here, before post reaches the second observer, so that
        // observer must be skipped in this same post.
        secondToken.reset();
    });
    secondToken = center.addObserver("n", [&](const Notification&) { ++second; });

    center.post("n");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    firstToken.reset();
    center.post("n");
    EXPECT_EQ(first, 1);
}

TEST(NotificationCenter, ATokenMayOutliveItsCenter) {
    std::shared_ptr<NotificationCenter::Token> token;
    {
        NotificationCenter center;
        token = center.addObserver("n", [](const Notification&) {});
    }
    token.reset();
    SUCCEED();
}

}  // namespace
}  // namespace velk::base
