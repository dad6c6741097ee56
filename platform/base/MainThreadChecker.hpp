#pragma once
#include <source_location>

namespace velk::base {

// Views, controllers and timers belong to the main thread. Debug and sanitizer builds check that at the
// toolkit's entry points and stop the process with the caller's name, so a callback from a network, capture
// or writer queue that forgot to hop to the main queue fails at once instead of racing rarely.
class MainThreadChecker {
public:
#ifdef NDEBUG
    static constexpr bool kEnabled = false;
#else
    static constexpr bool kEnabled = true;
#endif

    static void check(std::source_location where = std::source_location::current()) {
        if constexpr (kEnabled) {
            if (!onMainThread()) fail(where);
        }
    }

private:
    static bool onMainThread();
    [[noreturn]] static void fail(const std::source_location& where);
};

}  // namespace velk::base
