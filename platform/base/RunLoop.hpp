#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <velk/base/Clock.hpp>
#include <velk/base/Export.hpp>

namespace velk::base {

// The main thread's loop: the stand-in for the main queue and the main run loop.
// Posting is safe from any thread and wakes a waiting loop. Work always runs later, never inside async().
class VELK_EXPORT RunLoop {
public:
    using Task = std::function<void()>;

    static RunLoop& main();

    // Deferred, first in first out.
    void async(Task task);
    // Ordered by deadline, then by submission. Returns an id that cancel() takes.
    std::uint64_t asyncAfter(double seconds, Task task);
    void cancel(std::uint64_t id);

    // Runs until stop().
    void run();
    void stop();
    // Runs what is due now (the queue as it stands, then due deadlines), then the end-of-turn
    // observers. Waits up to maxWait seconds for work when nothing is due. True if anything ran.
    bool runOnce(double maxWait = 0);
    // Turns until the predicate holds or the timeout (in the clock's seconds for a SystemClock,
    // wall seconds otherwise) passes. True when the predicate held.
    bool runUntil(const std::function<bool()>& predicate, double timeout);
    // Turns until nothing is due now; later deadlines stay pending.
    void runUntilIdle();

    // For a host that runs its own event loop (SDL, GTK, Qt...) and calls runOnce() from it: the handler is
    // called on the posting thread, any thread, each time work is posted or a turn is requested, so the host can
    // wake its loop (push an event, write to a pipe). Keep it short; it must not call back into the run loop's turns.
    void setWakeUpHandler(Task handler);
    // How long the host's loop may sleep before the next runOnce(): 0 with work queued or a turn requested, the time
    // to the earliest deadline or requested frame, none when nothing is pending (sleep until woken).
    std::optional<double> timeUntilNextWork() const;

    // One display frame, in seconds.
    static constexpr double kFrameInterval = 1.0 / 60;
    // Asks for a turn one frame from now though no work falls due then, so what animates is drawn again.
    // Asked anew each frame while anything moves; the turn that serves it clears it.
    void requestFrame();
    bool isFrameRequested() const;
    // Asks for a turn now though no work is queued: a change made outside a turn (the host's input) is laid out and
    // drawn by the next one. Wakes the host once until that turn runs; inside a turn it asks nothing, as the turn's
    // end lays out and draws anyway.
    void requestTurn();
    // Tasks and deadlines run so far; a turn that ran none changed nothing.
    std::uint64_t workRun() const;

    // Called at the end of every turn (layout passes). The token unregisters when destroyed.
    class TurnObserver;
    std::shared_ptr<TurnObserver> addTurnObserver(Task observer);

    void setClock(std::shared_ptr<Clock> clock);
    Clock& clock() const;
    std::shared_ptr<Clock> sharedClock() const;

    // The earliest pending deadline, if any (ManualClock::advance walks through them).
    std::optional<double> nextDeadline() const;
    // Runs the queue as it stands, then the tasks whose deadline is at or before the clock's now, in order.
    void runDue();

    // Drops queued and timed work, the turn observers and the wake-up handler (tests reset the main loop between cases).
    void reset();

    bool isMainThread() const;
    // The thread that runs the loop; the first thread to reach main() unless a host moves it.
    void adoptCurrentThread();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velk::base
