#include <velk/base/Console.hpp>

#include <cstdio>
#include <mutex>

namespace velk::base {

namespace {

// Recursive so that a sink may itself print or swap the sink.
std::recursive_mutex& consoleMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

Console::Sink& currentSink() {
    static Console::Sink sink;
    return sink;
}

}  // namespace

void Console::print(std::string_view line) {
    std::lock_guard lock(consoleMutex());
    if (auto& sink = currentSink()) {
        sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Console::Sink Console::setSink(Sink sink) {
    std::lock_guard lock(consoleMutex());
    std::swap(currentSink(), sink);
    return sink;
}

Console& console() {
    static Console instance;
    return instance;
}

}  // namespace velk::base
