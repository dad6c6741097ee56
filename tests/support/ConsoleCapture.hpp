#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Console.hpp>

namespace velk::testing {

// Collects every console line printed while it lives (from any thread), then restores the previous handler. A
// capture made while another lives passes its lines on to that one too, so the outer one misses none.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const;
    // The lines written as failures.
    std::vector<std::string> errors() const;
    // True when some captured line contains `text`.
    bool contains(std::string_view text) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> errors_;
    base::Console::Handler previous_;
    bool nested_ = false;
};

}  // namespace velk::testing
