#pragma once
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/gfx/Bundle.hpp>

namespace velk::ui {

class ViewController;

// A file of view-controller scenes, each with an identifier, a controller class and the controller's view.
class Storyboard {
public:
    // resources/ui/<name>.json of the bundle; throws InterfaceFileError when it is missing or has no scenes.
    static std::shared_ptr<Storyboard> named(const std::string& name, const gfx::Bundle& bundle = gfx::Bundle::framework());

    // A new controller for the scene; its view is built (and its outlets connected) when first asked for.
    // Throws InterfaceFileError for an unknown identifier or a class that is no view controller.
    std::shared_ptr<ViewController> instantiateViewController(const std::string& identifier) const;
    // The scene named by "initialScene", else the first one.
    std::shared_ptr<ViewController> instantiateInitialViewController() const;

    Storyboard(std::string name, std::string bundlePath, std::shared_ptr<const base::Value> json);

private:
    std::shared_ptr<ViewController> instantiate(const base::Value& scene) const;

    std::string file_;
    std::string bundlePath_;
    std::shared_ptr<const base::Value> json_;  // the bundle's cached file, shared with its scenes' view loaders
};

}  // namespace velk::ui
