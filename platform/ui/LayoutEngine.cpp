/*
 * One process-wide factory, set through setFactory, builds engines; make() returns null until one
 * is set.
 */
#include <velk/ui/LayoutEngine.hpp>

namespace velk::ui {

namespace {
LayoutEngine::Factory& factory() {
    static LayoutEngine::Factory instance;
    return instance;
}
}  // namespace

void LayoutEngine::setFactory(Factory f) { factory() = std::move(f); }

std::shared_ptr<LayoutEngine> LayoutEngine::make() { return factory() ? factory()() : nullptr; }

}  // namespace velk::ui
