/*
 * Death test showing that toolkit entry points called off the main thread abort with a "Main
 * thread checker:" message naming the call, while the same calls work on the main thread. It is
 * skipped when the checker is not built in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/Timer.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {
namespace {

// The join makes the call finish inside the statement, so EXPECT_DEATH sees the process die there.
void onAnotherThread(const std::function<void()>& work) { std::thread(work).join(); }

// A queue callback that forgot to hop to the main queue stops the process, naming the entry point.
TEST(MainThreadCheckTest, ToolkitEntryPointsStopTheProcessOffTheMainThread) {
    if (!base::MainThreadChecker::kEnabled) {
        GTEST_SKIP() << "the check is built into debug and sanitizer builds only";
    }
    // The "threadsafe" style re-runs the test binary for each death check instead of forking a
    // process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Makes the test's own thread the main thread, so the direct calls at the end are legal and
    // the worker threads are not.
    base::RunLoop::main().adoptCurrentThread();
    auto view = std::make_shared<View>();
    auto controller = std::make_shared<ViewController>();
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* entryPoint;
    };
    // Each entryPoint is a regex fragment placed after ".*". The bare "View" in the subview case
    // matches any message that mentions View.
    const Case cases[] = {
        {"making a view", [] { View(); }, "View::View"},
        {"moving a view", [view] { view->setFrame({0, 0, 10, 10}); }, "setFrame"},
        {"adding a subview", [view] { view->addSubview(std::make_shared<View>()); }, "View"},
        {"a controller's view", [controller] { controller->view(); }, "ViewController::view"},
        {"scheduling a timer", [] { base::Timer::scheduled(1, false, [](base::Timer&) {}); }, "Timer::scheduled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case dies in a child process, so the parent's view and controller are left as they
        // were.
        EXPECT_DEATH(onAnotherThread(c.call), std::string("Main thread checker: .*") + c.entryPoint);
    }
    // The same calls on the main thread pass.
    view->setFrame({0, 0, 10, 10});
    view->addSubview(std::make_shared<View>());
    EXPECT_TRUE(controller->view());
}

}  // namespace
}  // namespace velk::ui
