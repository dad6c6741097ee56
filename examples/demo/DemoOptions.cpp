#include "DemoOptions.hpp"

#include <iostream>

std::optional<DemoOptions> DemoOptions::parse(int argc, char** argv) {
    const auto usage = [argv](const std::string& problem) -> std::optional<DemoOptions> {
        if (!problem.empty()) {
            std::cerr << argv[0] << ": " << problem << "\n";
        }
        std::cerr << "usage: " << argv[0] << " [--endpoint URL] [--out DIR] [--pick-folder DIR]\n"
                  << "  --endpoint URL     the feedback server (default: a local one started on 127.0.0.1)\n"
                  << "  --out DIR          where the pictures and the local server's store go (default: demo-out)\n"
                  << "  --pick-folder DIR  files the document and photo pickers choose from, in name order\n";
        return std::nullopt;
    };
    DemoOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument != "--endpoint" && argument != "--out" && argument != "--pick-folder") {
            return usage(argument == "--help" || argument == "-h" ? "" : "unknown argument \"" + argument + "\"");
        }
        if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
            return usage(argument + " needs a value");
        }
        std::string& value = argument == "--endpoint" ? options.endpoint
                             : argument == "--out"    ? options.outDir
                                                      : options.pickFolder;
        value = argv[++i];
    }
    return options;
}
