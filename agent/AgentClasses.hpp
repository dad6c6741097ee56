#pragma once

namespace velk {

// Makes the agent's classes known to interface files. It runs by itself before main() in every program that
// links the agent (the build asks for the anchor below), so any file, or any one widget, loads at once.
class AgentClasses {
public:
    static void registerAll();
};

}  // namespace velk

// Defined beside the registration; the agent's link options ask for it, which links the registration in.
extern "C" void velk_agent_classes_anchor();
