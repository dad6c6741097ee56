#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <velk/base/Export.hpp>

namespace velk::base {

// Where diagnostics go: stdout unless a sink is installed (tests capture it). Thread-safe.
class VELK_EXPORT Console {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Prints one line (a newline is added).
    void print(std::string_view line);
    // Replaces the sink; an empty sink restores stdout. Returns the previous sink.
    Sink setSink(Sink sink);
};

VELK_EXPORT Console& console();

}  // namespace velk::base
