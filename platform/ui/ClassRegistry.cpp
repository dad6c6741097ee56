#include <velk/ui/ClassRegistry.hpp>

#include <velk/ui/ActivityIndicatorView.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/PanGestureRecognizer.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/ToolkitExtensions.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

ClassRegistry& ClassRegistry::shared() {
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
    add<TapGestureRecognizer>("TapGestureRecognizer");
    add<PanGestureRecognizer>("PanGestureRecognizer");
    add<ViewController>("ViewController");
    add<AlertController>("AlertController");
    ToolkitExtensions::registerAll(*this);
}

void ClassRegistry::add(const std::string& name, const std::type_info& type, Factory factory) {
    factories_[name] = std::move(factory);
    names_[std::type_index(type)] = name;
}

std::shared_ptr<base::Object> ClassRegistry::make(const std::string& name) const {
    auto it = factories_.find(name);
    return it == factories_.end() ? nullptr : it->second();
}

std::optional<std::string> ClassRegistry::nameOf(const std::type_info& type) const {
    auto it = names_.find(std::type_index(type));
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

}  // namespace velk::ui
