#include <velk/agent/AgentClasses.hpp>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/capture/CaptureClasses.hpp>
#include <velk/screens/ViewLoadingIndicator.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {

void AgentClasses::registerAll() {
    auto& registry = ui::ClassRegistry::shared();
    registry.add<CustomButtonView>("CustomButtonView");
    CaptureClasses::registerAll();
    registry.add<ViewLoadingIndicator>("ViewLoadingIndicator");
    registry.add<ViewThanks>("ViewThanks");
}

namespace {
const bool registered = (AgentClasses::registerAll(), true);
}  // namespace

}  // namespace velk

extern "C" void velk_agent_classes_anchor() {}
