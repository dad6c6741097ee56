/*
 * Keeps named outlets, in declaration order, each with a setter that checks the connected object's
 * class and stores it. declareOutlet fills the list, and connectOutlet finds an outlet by name and
 * passes its setter's result on.
 */
#include <velk/ui/OutletOwner.hpp>

namespace velk::ui {

std::vector<std::string> OutletOwner::outletNames(bool requiredOnly) const {
    std::vector<std::string> names;
    for (const Outlet& o : outlets_)
        if (o.required || !requiredOnly) names.push_back(o.name);
    return names;
}

bool OutletOwner::hasOutlet(const std::string& name) const {
    for (const Outlet& o : outlets_)
        if (o.name == name) return true;
    return false;
}

bool OutletOwner::connectOutlet(const std::string& name, const std::shared_ptr<base::Object>& object) {
    for (Outlet& o : outlets_)
        if (o.name == name) return o.setter(object);
    return false;
}

void OutletOwner::declareOutlet(std::string name, Setter setter, bool required) {
    for (Outlet& o : outlets_) {
        if (o.name == name) {  // a subclass redeclaring an outlet replaces it
            o.setter = std::move(setter);
            o.required = required;
            return;
        }
    }
    // New names go last; a redeclared one keeps its first place in outletNames.
    outlets_.push_back({std::move(name), std::move(setter), required});
}

}  // namespace velk::ui
