#pragma once

namespace velk::base::detail {

// Asks the scheduler for short time slices for the calling thread: a thread that works in short bursts a user
// waits for (a request's network work, its completion) then runs soon after it is woken, ahead of threads that
// use their whole slices, where otherwise it may wait out another's. A hint: kernels without it ignore it.
class ShortSlice {
public:
    static void request();
};

}  // namespace velk::base::detail
