#include <velk/base/detail/AwakeWait.hpp>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace velk::base::detail {
namespace {

// A yield with nothing else to run returns in a microsecond or two.
constexpr auto kYieldRanAnother = std::chrono::microseconds(50);

// Threads running or ready to run, the caller included; none when the system does not say.
long runnableThreads() {
    static const int loadAverage = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (loadAverage < 0) return -1;
    char text[128];
    const ssize_t length = ::pread(loadAverage, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = '\0';
    // "0.52 0.58 0.59 3/467 12345": the fourth field is runnable/all.
    const char* slash = std::strchr(text, '/');
    if (!slash) return -1;
    const char* start = slash;
    while (start > text && start[-1] != ' ') --start;
    return std::strtol(start, nullptr, 10);
}

// Processors the calling thread may run on: a host may pin its process to fewer than the machine has, and a
// spinning thread then takes its time from the host's own threads.
long usableProcessors() {
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
    return ::sysconf(_SC_NPROCESSORS_ONLN);
}

}  // namespace

bool AwakeWait::pays() {
    // The count of runnable threads is the machine's: held against the processors this thread may use, a pinned
    // process spins only while the machine is that quiet.
    const long processors = usableProcessors();
    if (processors <= 1) return false;
    const long runnable = runnableThreads();
    return runnable < 0 || runnable < processors;
}

bool AwakeWait::until(const std::atomic<bool>& flag, std::chrono::steady_clock::time_point deadline) {
    if (!flag.load() && !pays()) return false;
    auto before = std::chrono::steady_clock::now();
    while (!flag.load()) {
        if (before >= deadline) return false;
        std::this_thread::yield();
        const auto after = std::chrono::steady_clock::now();
        if (after - before > kYieldRanAnother) return flag.load();
        before = after;
    }
    return true;
}

}  // namespace velk::base::detail
