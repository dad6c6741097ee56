#pragma once
#include <velk/agent/GestureType.hpp>

namespace velk {

// Told of each gesture a GesturePublisher sees.
class GesturePublisherDelegate {
public:
    virtual ~GesturePublisherDelegate() = default;
    virtual void didReceive(const GestureType& gestureType) = 0;
};

}  // namespace velk
