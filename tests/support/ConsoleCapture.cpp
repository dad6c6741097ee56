#include "support/ConsoleCapture.hpp"

#include <algorithm>
#include <atomic>

namespace velk::testing {

namespace {
std::atomic<int> living{0};
}  // namespace

ConsoleCapture::ConsoleCapture() : nested_(living++ > 0) {
    // The handler may run on a worker as soon as it is installed, so `previous_` is only touched under the lock;
    // the lock is never held across setHandler, which takes the console's own lock that the handler runs under.
    auto previous = base::console().setHandler([this](base::Console::Level level, std::string_view line) {
        base::Console::Handler forward;
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
            if (level == base::Console::Level::error) errors_.emplace_back(line);
            if (nested_) forward = previous_;
        }
        if (forward) forward(level, line);
    });
    std::lock_guard lock(mutex_);
    previous_ = std::move(previous);
}

ConsoleCapture::~ConsoleCapture() {
    // A copy, so that a line arriving before the swap is still passed on.
    base::Console::Handler previous;
    {
        std::lock_guard lock(mutex_);
        previous = previous_;
    }
    base::console().setHandler(std::move(previous));
    --living;
}

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> ConsoleCapture::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

bool ConsoleCapture::contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace velk::testing
