/*
 * Parses the demo's command line. Each argument must be one of five option names followed by a
 * non-empty value, and a later option overwrites an earlier one. Any mistake prints the reason and
 * the usage to standard error and yields no options.
 */
#include "DemoOptions.hpp"

#include <algorithm>
#include <iostream>
#include <sstream>

namespace {

// Splits at commas and drops empty pieces, so "a,,b," gives a and b; spaces stay part of a name.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::istringstream stream(list);
    for (std::string name; std::getline(stream, name, ',');) {
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

}  // namespace

std::optional<DemoOptions> DemoOptions::parse(int argc, char** argv, const std::vector<std::string>& knownSteps) {
    // An empty problem, as for --help, prints only the usage.
    const auto usage = [&](const std::string& problem) -> std::optional<DemoOptions> {
        if (!problem.empty()) {
            std::cerr << argv[0] << ": " << problem << "\n";
        }
        std::cerr << "usage: " << argv[0] << " [--endpoint URL] [--api-key KEY] [--out DIR] [--steps a,b] [--pick-folder DIR]\n"
                  << "  --endpoint URL  the feedback server (default: a local one started on 127.0.0.1)\n"
                  << "  --api-key KEY   the key the server expects (default: the local server's sample key)\n"
                  << "  --out DIR       where the pictures and the local server's store go (default: demo-out)\n"
                  << "  --steps a,b     play only these steps of the tour, after start-up\n"
                  << "  --pick-folder DIR  the files the document and photo pickers choose, in name order\n"
                  << "steps:";
        for (const auto& name : knownSteps) std::cerr << " " << name;
        std::cerr << "\n";
        return std::nullopt;
    };
    DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument != "--endpoint" && argument != "--api-key" && argument != "--out" && argument != "--steps" &&
            argument != "--pick-folder") {
            // --help and -h also end parsing without options, just as an unknown argument does.
            return usage(argument == "--help" || argument == "-h" ? "" : "unknown argument \"" + argument + "\"");
        }
        // A missing or empty value is refused, so "--out ''" cannot clear the default.
        if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
            return usage(argument + " needs a value");
        }
        // The next argument is taken as the value even if it is an option name, e.g. "--out
        // --steps x" sets outDir to "--steps" and then rejects x as unknown.
        const std::string value = argv[++i];
        if (argument == "--steps") {
            // A value such as "," splits into no names and leaves steps empty, meaning the whole
            // tour.
            options.steps = splitNames(value);
            for (const auto& name : options.steps) {
                if (std::find(knownSteps.begin(), knownSteps.end(), name) == knownSteps.end()) {
                    return usage("no step named \"" + name + "\"");
                }
            }
        } else if (argument == "--pick-folder") {
            options.pickFolder = value;
        } else {
            (argument == "--endpoint" ? options.endpoint : argument == "--api-key" ? options.apiKey : options.outDir) =
                value;
        }
    }
    return options;
}
