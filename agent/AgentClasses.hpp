#pragma once

namespace velk {

// Makes the agent's view classes known to interface files, once per process.
class AgentClasses {
public:
    static void registerAll();
};

}  // namespace velk
