#pragma once
#include <sys/types.h>

#include <ostream>
#include <set>

namespace velk::testing {

// A thread's scheduling policy (SCHED_OTHER, SCHED_BATCH...) and niceness, as the kernel has them.
struct ThreadScheduling {
    int policy = 0;
    int nice = 0;
    bool operator==(const ThreadScheduling&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const ThreadScheduling& scheduling) {
        return out << "policy " << scheduling.policy << ", nice " << scheduling.nice;
    }
};

// The scheduling of this process's thread `thread`; the calling thread's for 0.
ThreadScheduling threadScheduling(pid_t thread = 0);
// Gives the calling thread that scheduling; false where the system does not permit it (a higher priority than
// it has, without the privilege to ask for one).
bool setThreadScheduling(const ThreadScheduling& scheduling);
// The ids of this process's threads now.
std::set<pid_t> threadIds();

}  // namespace velk::testing
