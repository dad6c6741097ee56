#pragma once

namespace velk {

// Makes the capture views known to interface files; AgentClasses::registerAll() runs it.
class CaptureClasses {
public:
    static void registerAll();
};

}  // namespace velk
