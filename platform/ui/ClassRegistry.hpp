#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include <velk/base/Object.hpp>

namespace velk::ui {

// Class names as interface files write them, and how to make an object of each. The toolkit's own
// classes are there from the start; other code adds its classes before loading files that name them.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<base::Object>()>;

    static ClassRegistry& shared();

    template <class T>
    void add(const std::string& name) {
        add(name, typeid(T), [] { return std::make_shared<T>(); });
    }
    void add(const std::string& name, const std::type_info& type, Factory factory);

    bool contains(const std::string& name) const { return factories_.count(name) != 0; }
    // None for a name that was never added.
    std::shared_ptr<base::Object> make(const std::string& name) const;
    // The name a class was added under; none for an unknown class.
    std::optional<std::string> nameOf(const std::type_info& type) const;

private:
    ClassRegistry();

    std::map<std::string, Factory> factories_;
    std::map<std::type_index, std::string> names_;
};

}  // namespace velk::ui
