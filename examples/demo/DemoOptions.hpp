#pragma once
#include <optional>
#include <string>
#include <vector>

// The demo's command line: velk-demo [--endpoint URL] [--api-key KEY] [--out DIR] [--steps a,b] [--pick-folder DIR].
struct DemoOptions {
    std::string endpoint;  // empty: start a local feedback server
    std::string apiKey;    // empty: the local server's sample key
    std::string outDir = "demo-out";
    std::vector<std::string> steps;  // empty: the whole tour
    std::string pickFolder;          // files the document and photo pickers choose from; empty: every pick cancels

    // None (after printing the reason and the usage) for a command line that cannot be used.
    // `knownSteps` are the tour's step names, checked against --steps and listed in the usage.
    static std::optional<DemoOptions> parse(int argc, char** argv, const std::vector<std::string>& knownSteps);
};
