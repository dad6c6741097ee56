/*
 * Routes diagnostic lines to a replaceable handler, or to stdout, behind a process-wide on switch
 * and a lock. The mutex, handler and switch are function-local statics built on first use, so a
 * line written during static initialization still finds them. The switch is checked before the
 * lock is taken, and then each line is delivered whole under the lock.
 */
#include <velk/base/Console.hpp>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace velk::base {

namespace {

// Recursive so that a handler may itself print or swap the handler.
std::recursive_mutex& consoleMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

Console::Handler& currentHandler() {
    static Console::Handler handler;
    return handler;
}

std::atomic<bool>& enabled() {
    static std::atomic<bool> on = true;
    return on;
}

}  // namespace

void Console::write(Level level, std::string_view line) {
    if (!enabled().load(std::memory_order_relaxed)) return;
    std::lock_guard lock(consoleMutex());
    if (auto& handler = currentHandler()) {
        handler(level, line);
        return;
    }
    // Without a handler, each line goes out with its newline and is flushed, so it appears at once
    // even when stdout is a pipe.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Console::Handler Console::setHandler(Handler handler) {
    std::lock_guard lock(consoleMutex());
    std::swap(currentHandler(), handler);
    return handler;
}

void Console::setEnabled(bool on) { enabled().store(on, std::memory_order_relaxed); }

bool Console::isEnabled() const { return enabled().load(std::memory_order_relaxed); }

Console& console() {
    static Console instance;
    return instance;
}

}  // namespace velk::base
