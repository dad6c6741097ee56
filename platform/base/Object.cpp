#include <velk/base/Object.hpp>

namespace velk::base {

bool Object::respondsTo(const std::string& selector) const {
    return actions_.count(selector) != 0;
}

bool Object::perform(const std::string& selector, const std::shared_ptr<Object>& sender) {
    auto found = actions_.find(selector);
    if (found == actions_.end()) return false;
    // A copy, so an action that re-registers itself does not destroy the running callable.
    Action action = found->second;
    action(sender);
    return true;
}

void Object::registerAction(const std::string& selector, Action action) {
    actions_[selector] = std::move(action);
}

}  // namespace velk::base
