// velk-host-test ENDPOINT API_KEY: the host's own test taps the floating button through the agent's test driver.
#include <iostream>
#include <optional>

#include <velk/agent/VelkAgent.hpp>
#include <velk/ui/testing/Driver.hpp>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: " << argv[0] << " ENDPOINT API_KEY\n";
        return 2;
    }
    using namespace velk;
    // A manual clock drives the agent's run loop, and the test driver is given the same clock to
    // move time.
    auto clock = std::make_shared<base::ManualClock>();
    base::RunLoop::main().setClock(clock);
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();
    ui::testing::Driver driver(window, *clock);

    std::optional<bool> started;
    Manager().updateAgentDetail(window, false, true, "org", "product", "1.0", argv[1], argv[2], "Inter", "en",
                                [&started](bool ok) { started = ok; });
    // Fails when start-up gives no completion within the 60 passed to `runUntil`, or completes
    // with false.
    if (!base::RunLoop::main().runUntil([&] { return started.has_value(); }, 60) || !*started) {
        std::cerr << "FAIL: the agent did not start\n";
        return 1;
    }
    // Running until idle lets the agent finish its pending work before the floating button is
    // looked up by its tag.
    driver.runUntilIdle();
    auto button = driver.findByTag(VelkAgentManager::kButtonTag);
    // Exit codes: 2 for usage, 1 when the start or the tap fails, 0 when the tap went through.
    if (!button || !driver.tap(*button)) {
        std::cerr << "FAIL: no floating button to tap\n";
        return 1;
    }
    std::cout << "Host test: the driver found and tapped the floating button\n";
    return 0;
}
