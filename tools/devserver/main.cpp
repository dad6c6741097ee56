// velk-devserver: the local feedback server as a command-line tool.
#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <velk/base/Console.hpp>
#include "devserver/DevServer.hpp"

namespace {

// Writes the problem, if any, and the option list to standard error; the result is the exit
// status, 0 when help was asked for and 2 for a bad argument line.
int usage(const char* program, const std::string& problem) {
    if (!problem.empty()) {
        std::cerr << program << ": " << problem << "\n";
    }
    std::cerr << "usage: " << program << " [--port N] [--config FILE] [--store DIR] [--api-key KEY] [--quiet]\n"
              << "  --port N       port on 127.0.0.1 (0, the default, picks a free one)\n"
              << "  --config FILE  configuration JSON answered to the agent (default: the built-in sample)\n"
              << "  --store DIR    folder for records, uploads, log entries and survey answers (default: ./velk-store)\n"
              << "  --api-key KEY  the X-API-Key the server accepts (default: the sample key; empty accepts any)\n"
              << "  --quiet        no line per request\n";
    return problem.empty() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    velk::devserver::DevServer::Options options;
    options.storeDir = "velk-store";
    options.logRequests = true;
    options.maxKeptBody = 0;  // only tests look back at what was received
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Consumes the next argument by advancing i, so the loop does not read that value again as
        // an option; gives null when the option is the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (argument == "--help" || argument == "-h") {
            return usage(argv[0], "");
        } else if (argument == "--quiet") {
            options.logRequests = false;
        } else if (argument == "--port" || argument == "--config" || argument == "--store" || argument == "--api-key") {
            const char* text = value();
            if (!text) {
                return usage(argv[0], argument + " needs a value");
            }
            if (argument == "--port") {
                char* end = nullptr;
                long port = std::strtol(text, &end, 10);
                // Rejects an empty value, trailing characters and numbers out of range: for "80x",
                // strtol gives 80 but leaves end at 'x', so it is refused.
                if (*text == '\0' || *end != '\0' || port < 0 || port > 65535) {
                    return usage(argv[0], "--port needs a number from 0 to 65535, not \"" + std::string(text) + "\"");
                }
                options.port = static_cast<int>(port);
            } else if (argument == "--config") {
                options.configPath = text;
            } else if (argument == "--store") {
                options.storeDir = text;
            } else {
                options.apiKey = text;
            }
        } else {
            return usage(argv[0], "unknown argument \"" + argument + "\"");
        }
    }

    // Blocked before any thread starts, so every thread inherits the mask and the stop reaches the wait below,
    // not a server thread that would leave the main thread asleep.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    velk::devserver::DevServer server(options);
    // A failure to start exits with 1, apart from the 2 used for a bad argument line.
    if (!server.start()) {
        std::cerr << argv[0] << ": " << server.errorMessage() << "\n";
        return 1;
    }
    velk::base::console().print("velk-devserver listening on " + server.baseURL() + " (store: " + server.storeDir() + ")");
    int signal = 0;
    // Sleeps until SIGINT or SIGTERM is pending; since both are blocked in every thread, the
    // signal is taken here instead of ending the process.
    sigwait(&stops, &signal);
    // The server is stopped before the final message, so that message is printed only after stop()
    // has returned.
    server.stop();
    velk::base::console().print("velk-devserver stopped");
    return 0;
}
