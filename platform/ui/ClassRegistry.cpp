/*
 * Holds the process-wide table that maps interface-file class names to types and factories, along
 * with handlers for node keys. The constructor registers the toolkit's classes. add rejects a name
 * already bound to another type, and names_ gives the reverse lookup from type to name.
 * applyProperty tries the handlers of a key in the order they were added.
 */
#include <velk/ui/ClassRegistry.hpp>

#include <cxxabi.h>

#include <cstdlib>
#include <stdexcept>

#include <velk/ui/ActivityIndicatorView.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/AnimationView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/PanGestureRecognizer.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/Slider.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TableView.hpp>
#include <velk/ui/TableViewCell.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Toolbar.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

namespace {
std::string readableName(const std::type_index& type) {
    int status = 0;
    // A status of 0 means success; otherwise the raw mangled name is used. std::free on a null
    // result does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}
}  // namespace

ClassRegistry& ClassRegistry::shared() {
    // A function-local static is built once, on first use.
    static ClassRegistry registry;
    return registry;
}

ClassRegistry::ClassRegistry() {
    add<View>("View");
    add<Control>("Control");
    add<Button>("Button");
    add<Label>("Label");
    add<ImageView>("ImageView");
    add<ActivityIndicatorView>("ActivityIndicatorView");
    // GestureRecognizer's keys are registered, but with no name or factory, so no file can create
    // one directly.
    describe<GestureRecognizer>();
    add<TapGestureRecognizer>("TapGestureRecognizer");
    add<PanGestureRecognizer>("PanGestureRecognizer");
    add<ViewController>("ViewController");
    add<AlertController>("AlertController");
    add<ScrollView>("ScrollView");
    add<StackView>("StackView");
    add<TableView>("TableView");
    add<TableViewCell>("TableViewCell");
    add<TextField>("TextField");
    add<TextView>("TextView");
    add<Toolbar>("Toolbar");
    add<Slider>("Slider");
    add<StarRatingView>("StarRatingView");
    add<AnimationView>("AnimationView");
}

void ClassRegistry::add(const std::string& name, const std::type_info& type, Factory factory) {
    const std::type_index index(type);
    if (auto it = classes_.find(name); it != classes_.end()) {
        // Re-adding the same type under the same name returns before anything changes.
        if (it->second.type == index) return;
        throw std::logic_error("the class name \"" + name + "\" is taken by " + readableName(it->second.type) + "; " +
                               readableName(index) + " needs a name of its own");
    }
    classes_.emplace(name, Entry{index, std::move(factory)});
    // emplace does not overwrite, so a type added under two names keeps the first one as its
    // nameOf.
    names_.emplace(index, name);
}

std::shared_ptr<base::Object> ClassRegistry::make(const std::string& name) const {
    auto it = classes_.find(name);
    // An unknown name gives null rather than throwing.
    return it == classes_.end() ? nullptr : it->second.factory();
}

std::optional<std::string> ClassRegistry::nameOf(const std::type_info& type) const {
    auto it = names_.find(std::type_index(type));
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

void ClassRegistry::addProperty(const std::string& key, PropertyHandler handler) {
    properties_[key].push_back(std::move(handler));
}

bool ClassRegistry::applyProperty(base::Object& object, const std::string& key, const base::Value& value,
                                  InterfaceContext& context) const {
    if (auto it = properties_.find(key); it != properties_.end())
        for (const auto& handler : it->second)
            if (handler(object, value, context)) return true;
    return false;
}

}  // namespace velk::ui
