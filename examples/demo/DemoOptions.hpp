#pragma once
#include <optional>
#include <string>

// The demo's command line: velk-demo [--endpoint URL] [--out DIR] [--pick-folder DIR].
struct DemoOptions {
    std::string endpoint;  // empty: start a local feedback server
    std::string outDir = "demo-out";
    std::string pickFolder;  // empty: every document or photo pick is cancelled

    // None (after printing the reason and the usage) for a command line that cannot be used.
    static std::optional<DemoOptions> parse(int argc, char** argv);
};
