#pragma once
#include <ctime>
#include <functional>

namespace velk::bench {

// The processor time the calling thread has used, in seconds: what a host's main thread gives the work.
inline double threadSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

inline double secondsOf(const std::function<void()>& work) {
    const double start = threadSeconds();
    work();
    return threadSeconds() - start;
}

}  // namespace velk::bench
