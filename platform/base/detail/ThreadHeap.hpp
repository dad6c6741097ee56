#pragma once

namespace velk::base::detail {

// A thread's own heap, set up by its first allocation, and the heap pages it first touches each cost a fault; on
// a virtual machine the two take a good part of a millisecond. Called when a worker thread starts, so its first
// task does not pay them.
class ThreadHeap {
public:
    static void prepare();
};

}  // namespace velk::base::detail
