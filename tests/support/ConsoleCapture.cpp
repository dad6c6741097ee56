#include "support/ConsoleCapture.hpp"

#include <algorithm>
#include <atomic>

namespace velk::testing {

namespace {
std::atomic<int> living{0};
}  // namespace

ConsoleCapture::ConsoleCapture() : nested_(living++ > 0) {
    previous_ = base::console().setHandler([this](base::Console::Level level, std::string_view line) {
        {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
            if (level == base::Console::Level::error) errors_.emplace_back(line);
        }
        if (nested_ && previous_) previous_(level, line);
    });
}

ConsoleCapture::~ConsoleCapture() {
    base::console().setHandler(std::move(previous_));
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
