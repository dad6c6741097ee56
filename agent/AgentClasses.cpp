#include <velk/agent/AgentClasses.hpp>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {

void AgentClasses::registerAll() {
    auto& registry = ui::ClassRegistry::shared();
    registry.add<CustomButtonView>("CustomButtonView");
}

namespace {
const bool registered = (AgentClasses::registerAll(), true);
}  // namespace

}  // namespace velk

extern "C" void velk_agent_classes_anchor() {}
