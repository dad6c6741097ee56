#pragma once

namespace velk::base {

// Pages that the main thread is about to use for the first time, mapped in from another thread meanwhile. A page
// first touched costs a fault, and on a virtual machine tens of microseconds: a turn that builds a screen with code
// that has not run yet touches dozens. Each call changes no byte and does nothing where the system cannot.
class PageWarmup {
public:
    // The pages the process's main heap has reserved but not touched yet, up to a few hundred KiB at its top.
    static void mainHeapTop();
    // Every page of this library's code and constants, read once.
    static void thisLibrary();
    // The same on a thread of its own, the first time only: for the app's start, whose first calls into the
    // library come soon after.
    static void thisLibraryOnce();
};

}  // namespace velk::base
