/*
 * Checks whether the caller is on the thread that RunLoop::main() treats as its owner. On a wrong
 * thread, publicEntry prints a console line and returns false, while fail writes to stderr and
 * aborts.
 */
#include <velk/base/MainThreadChecker.hpp>

#include <cstdio>
#include <cstdlib>

#include <string>

#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>

namespace velk::base {

bool MainThreadChecker::onMainThread() { return RunLoop::main().isMainThread(); }

bool MainThreadChecker::publicEntry(std::string_view operation) {
    if (onMainThread()) return true;
    console().print(std::string(operation) + " was called off the main thread and did nothing; call it on the main queue");
    return false;
}

void MainThreadChecker::fail(const std::source_location& where) {
    // Straight to stderr: the console may be captured by the very test that went wrong.
    std::fprintf(stderr, "Main thread checker: %s (%s:%u) was called off the main thread; hop to the main queue first\n",
                 where.function_name(), where.file_name(), static_cast<unsigned>(where.line()));
    // Flushed first, because abort ends the process without flushing streams.
    std::fflush(stderr);
    std::abort();
}

}  // namespace velk::base
