#pragma once
#include <memory>
#include <string>

#include <velk/agent/GesturePublisherDelegate.hpp>
#include <velk/agent/GestureType.hpp>
#include <velk/base/Object.hpp>
#include <velk/ui/View.hpp>

namespace velk {

// Passes the gestures one recogniser sees on a view to a delegate, while the delegate lives.
class GesturePublisher : public base::Object {
public:
    // Puts the type's recogniser on the view with the new publisher's "handler" as its action.
    static std::shared_ptr<GesturePublisher> make(std::shared_ptr<ui::View> view, GestureType gestureType);

    GesturePublisher();
    std::string className() const override { return "GesturePublisher"; }

    std::weak_ptr<GesturePublisherDelegate> delegate;
    std::shared_ptr<ui::View> view;
    GestureType gestureType;

    // The recogniser's action: the delegate, if still alive, receives `gestureType`.
    void handler();
};

}  // namespace velk
