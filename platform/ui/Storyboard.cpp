/*
 * Loads a storyboard file once and hands out view controllers for its scenes. named checks the
 * file's shape before constructing. Each instantiate call makes a new controller of the scene's
 * registered class. It also gives the controller a loader closure that builds the scene's view
 * from the shared JSON when the view is first needed.
 */
#include <velk/ui/Storyboard.hpp>

#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name, const gfx::Bundle& bundle) {
    // Rejects anything that is not an object with a non-empty "scenes" array, so later code can
    // index scenes[0].
    std::shared_ptr<const base::Value> json = InterfaceLoader::read(name, bundle);
    if (!json->is_object() || !json->contains("scenes") || !(*json)["scenes"].is_array() || (*json)["scenes"].empty())
        throw InterfaceFileError(name + ".json", "a storyboard needs a non-empty \"scenes\" list");
    return std::make_shared<Storyboard>(name, bundle.path(), std::move(json));
}

Storyboard::Storyboard(std::string name, std::string bundlePath, std::shared_ptr<const base::Value> json)
    : file_(std::move(name) + ".json"), bundlePath_(std::move(bundlePath)), json_(std::move(json)) {}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& identifier) const {
    // Scenes are searched in order and the first match wins, so a repeated identifier always
    // resolves to the earliest scene.
    for (const auto& scene : (*json_)["scenes"])
        if (base::textOr(scene, "identifier") == identifier) return instantiate(scene);
    throw InterfaceFileError(file_, "no scene has the identifier \"" + identifier + "\"");
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const {
    std::string initial = base::textOr(*json_, "initialScene");
    // An absent or empty "initialScene" selects scenes[0], which named has already checked exists.
    return initial.empty() ? instantiate((*json_)["scenes"][0]) : instantiateViewController(initial);
}

std::shared_ptr<ViewController> Storyboard::instantiate(const base::Value& scene) const {
    // A scene without "class" yields a plain ViewController.
    std::string className = base::textOr(scene, "class", "ViewController");
    auto controller = std::dynamic_pointer_cast<ViewController>(ClassRegistry::shared().make(className));
    if (!controller) throw InterfaceFileError(file_, "the scene class \"" + className + "\" is no registered view controller");
    if (!scene.contains("view")) throw InterfaceFileError(file_, "the scene of " + className + " has no \"view\"");
    // The node lives in the shared file, which the loader keeps.
    controller->setViewLoader([file = file_, path = bundlePath_, json = json_, node = &scene["view"]](ViewController& owner) {
        gfx::Bundle bundle(path);
        InterfaceContext context(file, bundle, owner.shared_from_this());
        auto view = std::dynamic_pointer_cast<View>(InterfaceLoader::build(*node, context));
        if (!view) context.fail("the \"view\" of a scene must be a view");
        return view;
    });
    return controller;
}

}  // namespace velk::ui
