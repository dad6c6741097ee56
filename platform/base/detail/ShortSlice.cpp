#include <velk/base/detail/ShortSlice.hpp>

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace velk::base::detail {
namespace {

// The kernel's struct sched_attr, which the C library does not declare.
struct SchedulingAttributes {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

// The shortest slice the kernel grants, in nanoseconds.
constexpr std::uint64_t kSlice = 100'000;

}  // namespace

void ShortSlice::request() {
#ifdef SYS_sched_setattr
    SchedulingAttributes attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.runtime = kSlice;
    // Failure leaves the thread as it was, which is correct, only slower to start when the machine is busy.
    ::syscall(SYS_sched_setattr, 0, &attributes, 0);
#endif
}

}  // namespace velk::base::detail
