#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <velk/base/Export.hpp>

namespace velk::base {

// Where the agent's diagnostics go: stdout unless the host (or a test) sets a handler, nowhere while turned off.
// Thread-safe: lines come from the main thread and from the network, capture and writer queues.
class VELK_EXPORT Console {
public:
    enum class Level {
        debug,  // what the agent is doing: configuration read, exchanges, state changes
        error,  // something failed: a request, a file, a recording
    };
    // One call per line (no newline), on the thread that wrote it, never two at once.
    using Handler = std::function<void(Level level, std::string_view line)>;

    // A diagnostic line.
    void print(std::string_view line) { write(Level::debug, line); }
    // A diagnostic line made by `make` only while the console is on: numbers, addresses and JSON cost nothing to a
    // host that turned it off.
    template <typename Make>
        requires std::is_invocable_r_v<std::string, Make>
    void print(Make&& make) {
        if (isEnabled()) write(Level::debug, std::forward<Make>(make)());
    }
    // A line that reports a failure.
    void error(std::string_view line) { write(Level::error, line); }
    void write(Level level, std::string_view line);

    // Sends the lines to `handler` in place of stdout; an empty handler restores stdout. Returns the previous one.
    Handler setHandler(Handler handler);
    // While off, every line is dropped, whatever the handler.
    void setEnabled(bool enabled);
    bool isEnabled() const;
};

VELK_EXPORT Console& console();

}  // namespace velk::base
