#pragma once
#include <memory>

#include <velk/ui/GestureRecognizer.hpp>

namespace velk {

// A kind of gesture with the recogniser that sees it; public for hosts, unused by the agent itself.
struct GestureType {
    enum class Kind { tap, swipe, longPress, pan, pinch, edge };

    Kind kind = Kind::tap;
    std::shared_ptr<ui::GestureRecognizer> recognizer;
};

}  // namespace velk
