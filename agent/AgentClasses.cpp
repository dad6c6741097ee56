#include <velk/agent/AgentClasses.hpp>

#include <mutex>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/screens/ViewLoadingIndicator.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {

void AgentClasses::registerAll() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& registry = ui::ClassRegistry::shared();
        registry.add<CustomButtonView>("CustomButtonView");
        registry.add<ViewLoadingIndicator>("ViewLoadingIndicator");
        registry.add<ViewThanks>("ViewThanks");
    });
}

}  // namespace velk
