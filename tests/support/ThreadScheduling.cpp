/*
 * Reads and sets a Linux thread's scheduling policy and niceness by kernel thread id, and lists
 * the process's thread ids from /proc.
 */
#include "support/ThreadScheduling.hpp"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace velk::testing {

ThreadScheduling threadScheduling(pid_t thread) {
    if (thread == 0) thread = ::gettid();
    ThreadScheduling scheduling;
    scheduling.policy = ::sched_getscheduler(thread);
    // getpriority can return -1 as a real niceness, so errno is cleared first to let a caller tell
    // a failure apart.
    errno = 0;
    scheduling.nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    return scheduling;
}

bool setThreadScheduling(const ThreadScheduling& scheduling) {
    // The non-realtime policies require a priority of zero.
    const sched_param none{};
    // Both act on the calling thread alone: Linux schedules threads, and these take the thread's id.
    return ::sched_setscheduler(0, scheduling.policy, &none) == 0 &&
           ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), scheduling.nice) == 0;
}

std::set<pid_t> threadIds() {
    std::set<pid_t> ids;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return ids;
    while (const dirent* entry = ::readdir(tasks)) {
        // Skips . and ..; the other names are numeric thread ids.
        if (entry->d_name[0] != '.') ids.insert(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
    ::closedir(tasks);
    return ids;
}

}  // namespace velk::testing
