#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>

namespace velk::ui {

// Named references an interface file connects (views, controllers and delegates declare them).
class VELK_EXPORT OutletOwner {
public:
    // Stores the object; false when it is not of the outlet's class.
    using Setter = std::function<bool(const std::shared_ptr<base::Object>&)>;

    virtual ~OutletOwner() = default;

    // Declared names in declaration order; `requiredOnly` leaves out the optional ones.
    std::vector<std::string> outletNames(bool requiredOnly = false) const;
    bool hasOutlet(const std::string& name) const;
    // False when there is no such outlet or the object is of another class.
    bool connectOutlet(const std::string& name, const std::shared_ptr<base::Object>& object);

protected:
    void declareOutlet(std::string name, Setter setter, bool required = true);

    template <class T>
    void declareOutlet(std::string name, std::weak_ptr<T>& field, bool required = true) {
        declareOutlet(std::move(name), makeSetter<T>([&field](std::shared_ptr<T> v) { field = v; }), required);
    }
    template <class T>
    void declareOutlet(std::string name, std::shared_ptr<T>& field, bool required = true) {
        declareOutlet(std::move(name), makeSetter<T>([&field](std::shared_ptr<T> v) { field = std::move(v); }), required);
    }

    // An outlet of any class T the connected object must also be (a delegate protocol, say), kept by `store`.
    template <class T>
    void declareOutlet(std::string name, std::function<void(std::shared_ptr<T>)> store, bool required) {
        declareOutlet(std::move(name), makeSetter<T>(std::move(store)), required);
    }

private:
    template <class T>
    static Setter makeSetter(std::function<void(std::shared_ptr<T>)> store) {
        return [store = std::move(store)](const std::shared_ptr<base::Object>& object) {
            auto typed = std::dynamic_pointer_cast<T>(object);
            if (object && !typed) return false;
            store(std::move(typed));
            return true;
        };
    }

    struct Outlet {
        std::string name;
        Setter setter;
        bool required;
    };
    std::vector<Outlet> outlets_;
};

}  // namespace velk::ui
