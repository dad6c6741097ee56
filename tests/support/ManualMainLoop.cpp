/*
 * Gives the main run loop this thread and a fresh manual clock for a scope, then clears it and
 * puts real time back.
 */
#include "support/ManualMainLoop.hpp"

#include <velk/base/RunLoop.hpp>

namespace velk::testing {

ManualMainLoop::ManualMainLoop(double start) : clock_(std::make_shared<base::ManualClock>(start)) {
    auto& loop = base::RunLoop::main();
    loop.reset();
    loop.adoptCurrentThread();
    loop.setClock(clock_);
}

ManualMainLoop::~ManualMainLoop() {
    auto& loop = base::RunLoop::main();
    loop.reset();
    loop.setClock(std::make_shared<base::SystemClock>());
}

}  // namespace velk::testing
