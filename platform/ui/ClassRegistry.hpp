#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include <velk/base/Object.hpp>
#include <velk/base/Value.hpp>

namespace velk::ui {

class InterfaceContext;
template <class T>
class InterfaceClass;

// Class names as interface files write them, how to make an object of each, and the node keys each class
// takes. The toolkit's own classes are there from the start; other code adds its classes before loading
// files that name them. A name belongs to one class: adding another class under it fails.
class ClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<base::Object>()>;
    // Applies one key of a node to the object; false when the key does not apply to this kind of object.
    using PropertyHandler = std::function<bool(base::Object& object, const base::Value& value, InterfaceContext& context)>;

    static ClassRegistry& shared();

    // Adds T under `name`, with the keys of T's own `describe(InterfaceClass<T>&)` when it has one.
    // Adding the same class under the same name again changes nothing; throws std::logic_error, naming both
    // classes, when another class holds the name.
    template <class T>
    void add(const std::string& name) {
        add(name, typeid(T), [] { return std::make_shared<T>(); });
        if constexpr (requires(InterfaceClass<T>& c) { T::describe(c); }) describe<T>();
    }
    void add(const std::string& name, const std::type_info& type, Factory factory);
    // The keys of a class no file names itself (an abstract base, say); once per class.
    template <class T>
    void describe();

    bool contains(const std::string& name) const { return classes_.count(name) != 0; }
    // None for a name that was never added.
    std::shared_ptr<base::Object> make(const std::string& name) const;
    // The name a class was added under; none for an unknown class.
    std::optional<std::string> nameOf(const std::type_info& type) const;

    // Handlers of one key are tried in the order they were added; the first that applies wins.
    void addProperty(const std::string& key, PropertyHandler handler);
    // False when no handler of the key applies to the object.
    bool applyProperty(base::Object& object, const std::string& key, const base::Value& value, InterfaceContext& context) const;

private:
    ClassRegistry();

    struct Entry {
        std::type_index type;
        Factory factory;
    };
    std::map<std::string, Entry> classes_;
    std::map<std::type_index, std::string> names_;
    std::map<std::string, std::vector<PropertyHandler>> properties_;
    std::set<std::type_index> described_;
};

}  // namespace velk::ui

#include <velk/ui/InterfaceClass.hpp>
