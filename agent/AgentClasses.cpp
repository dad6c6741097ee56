#include <velk/agent/AgentClasses.hpp>

#include <mutex>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/capture/CaptureClasses.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {

void AgentClasses::registerAll() {
    static std::once_flag once;
    std::call_once(once, [] {
        ui::ClassRegistry::shared().add<CustomButtonView>("CustomButtonView");
        CaptureClasses::registerAll();
    });
}

}  // namespace velk
