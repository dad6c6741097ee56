/*
 * Puts a gesture recogniser on a view and passes each gesture it reports to a delegate that is
 * held weakly.
 */
#include <velk/agent/GesturePublisher.hpp>

namespace velk {

GesturePublisher::GesturePublisher() {
    registerAction("handler", [this](const std::shared_ptr<base::Object>&) { handler(); });
}

std::shared_ptr<GesturePublisher> GesturePublisher::make(std::shared_ptr<ui::View> view, GestureType gestureType) {
    auto publisher = std::make_shared<GesturePublisher>();
    publisher->view = std::move(view);
    publisher->gestureType = std::move(gestureType);
    // Only when both the recogniser and the view exist; otherwise the publisher comes back
    // unattached and never fires.
    if (const auto& recognizer = publisher->gestureType.recognizer; recognizer && publisher->view) {
        recognizer->addTarget(publisher, "handler");
        publisher->view->addGestureRecognizer(recognizer);
    }
    return publisher;
}

void GesturePublisher::handler() {
    // Once the delegate is gone, gestures are dropped.
    if (auto receiver = delegate.lock()) receiver->didReceive(gestureType);
}

}  // namespace velk
