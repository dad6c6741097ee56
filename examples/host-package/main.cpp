// velk-host ENDPOINT [API_KEY]: starts the installed agent in a window and prints the start-up's completion.
#include <chrono>
#include <iostream>
#include <optional>

#include <velk/agent/VelkAgent.hpp>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: " << argv[0] << " ENDPOINT [API_KEY]\n";
        return 2;
    }
    using namespace velk;
    std::cout << "Framework resources: " << gfx::Bundle::framework().path() << "\n";

    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(std::make_shared<ui::ViewController>());
    window->makeKeyAndVisible();

    std::optional<bool> started;
    Manager().updateAgentDetail(window, false, true, "org", "product", "1.0", argv[1], argc == 3 ? argv[2] : "", "Inter", "en",
                                [&started](bool ok) { started = ok; });
    // The host's own loop: pump the agent's main run loop until the answer is in.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!started && std::chrono::steady_clock::now() < end) {
        base::RunLoop::main().runOnce(0.05);
    }
    if (!started) {
        std::cerr << "No start-up completion\n";
        return 1;
    }
    std::cout << "Start-up completion: " << (*started ? "true" : "false") << "\n";
    return 0;
}
