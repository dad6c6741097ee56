#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <velk/base/Export.hpp>

namespace velk::base {

// Root class: a runtime class name, and actions reached by selector name, so that
// interface files, timers and controls can call methods by name.
class VELK_EXPORT Object : public std::enable_shared_from_this<Object> {
public:
    using Action = std::function<void(const std::shared_ptr<Object>& sender)>;

    virtual ~Object() = default;

    // The class name as interface files and class tests name it; each subclass overrides it.
    virtual std::string className() const { return "Object"; }

    bool respondsTo(const std::string& selector) const;
    // Calls the action; false when the object has no such selector.
    bool perform(const std::string& selector, const std::shared_ptr<Object>& sender = nullptr);

protected:
    // Subclasses register their callable methods, usually in their constructor.
    void registerAction(const std::string& selector, Action action);

private:
    std::map<std::string, Action> actions_;
};

}  // namespace velk::base
