#pragma once
#include <source_location>
#include <string_view>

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

    // For the entry points a host calls, in every build: false, with a console line naming the operation, when
    // called off the main thread; the caller then does nothing, so a mistaken call cannot corrupt its state.
    static bool publicEntry(std::string_view operation);

private:
    static bool onMainThread();
    [[noreturn]] static void fail(const std::source_location& where);
};

}  // namespace velk::base
