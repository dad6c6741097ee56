#include <velk/ui/InterfaceLoader.hpp>

#include <map>
#include <set>

#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/GestureRecognizer.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/InterfaceProperties.hpp>
#include <velk/ui/InterfaceValue.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

namespace {
std::map<std::string, std::vector<InterfaceLoader::PropertyHandler>>& propertyTable() {
    static std::map<std::string, std::vector<InterfaceLoader::PropertyHandler>> table = [] {
        std::map<std::string, std::vector<InterfaceLoader::PropertyHandler>> builtins;
        InterfaceProperties::addBuiltins([&](const std::string& key, InterfaceLoader::PropertyHandler h) {
            builtins[key].push_back(std::move(h));
        });
        return builtins;
    }();
    return table;
}

// Keys the loader reads itself rather than as properties.
const std::set<std::string> kStructuralKeys = {"class", "id", "outlet", "nib", "subviews", "outlets", "actions", "gestures"};
}  // namespace

InterfaceContext::InterfaceContext(std::string fileName, const gfx::Bundle& bundle, std::shared_ptr<base::Object> owner)
    : fileName_(std::move(fileName)), bundle_(bundle), owner_(std::move(owner)) {}

std::shared_ptr<base::Object> InterfaceContext::object(const std::string& reference) const {
    if (reference == "owner") return owner_;
    auto it = named_.find(reference);
    if (it == named_.end()) fail("no object has the id \"" + reference + "\"");
    return it->second;
}

void InterfaceContext::name(const std::string& id, std::shared_ptr<base::Object> object) {
    if (id == "owner" || !named_.emplace(id, std::move(object)).second) fail("the id \"" + id + "\" is used twice");
}

void InterfaceContext::defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }

void InterfaceContext::fail(const std::string& detail, const std::string& outlet) const {
    throw InterfaceFileError(fileName_, detail, outlet);
}

void InterfaceLoader::registerProperty(const std::string& key, PropertyHandler handler) {
    propertyTable()[key].push_back(std::move(handler));
}

base::Value InterfaceLoader::read(const std::string& name, const gfx::Bundle& bundle) {
    std::string file = name + ".json";
    if (!bundle.pathForResource(name, "json", "ui"))
        throw InterfaceFileError(file, "not found in " + (bundle.path().empty() ? std::string("a bundle without a folder")
                                                                                 : bundle.path() + "/ui"));
    base::Error error;
    auto json = bundle.json(name, "ui", &error);
    if (!json) throw InterfaceFileError(file, "unreadable: " + error.description);
    return *json;
}

std::shared_ptr<base::Object> InterfaceLoader::load(const std::string& name, const gfx::Bundle& bundle) {
    base::Value json = read(name, bundle);
    InterfaceContext context(name + ".json", bundle, nullptr);
    return build(json, context);
}

std::shared_ptr<View> InterfaceLoader::loadOwnedView(const std::string& name, ViewController& owner, const gfx::Bundle& bundle) {
    base::Value json = read(name, bundle);
    InterfaceContext context(name + ".json", bundle, owner.shared_from_this());
    auto view = std::dynamic_pointer_cast<View>(build(json, context));
    if (!view) context.fail("the top object of a controller's file must be a view");
    return view;
}

namespace {
// Connections made once every node exists, as nodes may name objects that come later.
struct Pending {
    std::vector<std::function<void()>> work;
};
thread_local Pending* pending = nullptr;
}  // namespace

std::shared_ptr<base::Object> InterfaceLoader::build(const base::Value& node, InterfaceContext& context) {
    Pending connections;
    Pending* outer = pending;
    pending = &connections;
    std::vector<std::shared_ptr<base::Object>> built;
    std::shared_ptr<base::Object> root;
    try {
        root = buildNode(node, context, built);
    } catch (...) {
        pending = outer;
        throw;
    }
    pending = outer;
    for (auto& work : connections.work) work();

    if (context.owner_) checkOutlets(*context.owner_, context.owner_->className(), context);
    for (auto& object : built)
        if (object != context.owner_) checkOutlets(*object, object->className(), context);
    for (auto& work : std::exchange(context.deferred_, {})) work();
    for (auto& object : built)
        if (auto view = std::dynamic_pointer_cast<View>(object)) view->awakeFromNib();
    return root;
}

std::shared_ptr<base::Object> InterfaceLoader::buildNode(const base::Value& node, InterfaceContext& context,
                                                         std::vector<std::shared_ptr<base::Object>>& built) {
    if (!node.is_object()) context.fail("every node must be a JSON object");
    std::string className = base::textOr(node, "class");
    if (className.empty()) context.fail("a node has no \"class\"");

    std::shared_ptr<base::Object> object;
    if (base::flagOr(node, "nib")) {
        object = load(className, context.bundle());  // connected and checked within its own file
    } else {
        object = ClassRegistry::shared().make(className);
        if (!object) context.fail("the class \"" + className + "\" is not registered");
        built.push_back(object);
    }
    if (!context.owner_) context.owner_ = object;
    if (node.contains("id")) context.name(InterfaceValue::text(node["id"], context, "id"), object);

    auto connect = [&context](std::shared_ptr<base::Object> holder, std::string outlet,
                              std::function<std::shared_ptr<base::Object>()> resolve) {
        pending->work.push_back([&context, holder = std::move(holder), outlet = std::move(outlet), resolve = std::move(resolve)] {
            auto* owner = dynamic_cast<OutletOwner*>(holder.get());
            if (!owner || !owner->hasOutlet(outlet))
                context.fail(holder->className() + " has no outlet \"" + outlet + "\"", outlet);
            auto target = resolve();
            if (!owner->connectOutlet(outlet, target))
                context.fail("the outlet \"" + outlet + "\" of " + holder->className() + " cannot hold a " +
                                 target->className(),
                             outlet);
            context.outletsSet_.emplace_back(holder.get(), outlet);
        });
    };
    if (node.contains("outlet"))
        connect(context.owner_, InterfaceValue::text(node["outlet"], context, "outlet"), [object] { return object; });
    if (node.contains("outlets")) {
        const base::Value& outlets = node["outlets"];
        if (!outlets.is_object()) context.fail("\"outlets\" must map outlet names to ids");
        for (const auto& [name, reference] : outlets.items()) {
            std::string id = InterfaceValue::text(reference, context, "outlets." + name);
            connect(object, name, [&context, id] { return context.object(id); });
        }
    }

    for (const auto& [key, value] : node.items())
        if (!kStructuralKeys.count(key)) applyProperty(*object, key, value, context);

    auto view = std::dynamic_pointer_cast<View>(object);
    if (node.contains("subviews")) {
        if (!view) context.fail("a " + className + " cannot hold subviews");
        if (!node["subviews"].is_array()) context.fail("\"subviews\" must be a list");
        for (const auto& child : node["subviews"]) {
            auto sub = std::dynamic_pointer_cast<View>(buildNode(child, context, built));
            if (!sub) context.fail("a subview of " + className + " is not a view");
            view->addSubview(sub);
        }
    }
    auto addActions = [&](const base::Value& list, std::function<void(std::shared_ptr<base::Object>, std::string, const base::Value&)> add) {
        if (!list.is_array()) context.fail("\"actions\" must be a list");
        for (const auto& action : list) {
            std::string selector = InterfaceValue::text(action.value("selector", base::Value()), context, "selector");
            std::string target = base::textOr(action, "target", "owner");
            pending->work.push_back([&context, add, selector, target, action] { add(context.object(target), selector, action); });
        }
    };
    if (node.contains("actions")) {
        auto control = std::dynamic_pointer_cast<Control>(object);
        if (!control) context.fail("a " + className + " has no actions; only controls do");
        addActions(node["actions"], [&context, control](std::shared_ptr<base::Object> target, std::string selector, const base::Value& a) {
            control->addTarget(target, std::move(selector), InterfaceValue::controlEvent(a.value("event", base::Value()), context, "event"));
        });
    }
    if (node.contains("gestures")) {
        if (!view) context.fail("a " + className + " cannot hold gesture recognisers");
        if (!node["gestures"].is_array()) context.fail("\"gestures\" must be a list");
        for (const auto& gesture : node["gestures"]) {
            base::Value recognizerNode = gesture;
            recognizerNode.erase("selector");
            recognizerNode.erase("target");
            auto recognizer = std::dynamic_pointer_cast<GestureRecognizer>(buildNode(recognizerNode, context, built));
            if (!recognizer) context.fail("\"gestures\" of " + className + " holds something that is no gesture recogniser");
            if (gesture.contains("selector"))
                addActions(base::Value(std::vector<base::Value>{gesture}), [recognizer](std::shared_ptr<base::Object> target, std::string selector,
                                                                       const base::Value&) {
                    recognizer->addTarget(target, std::move(selector));
                });
            view->addGestureRecognizer(recognizer);
        }
    }
    return object;
}

void InterfaceLoader::applyProperty(base::Object& object, const std::string& key, const base::Value& value,
                                    InterfaceContext& context) {
    auto& table = propertyTable();
    if (auto it = table.find(key); it != table.end())
        for (const auto& handler : it->second)
            if (handler(object, value, context)) return;
    context.fail("\"" + key + "\" is no property of " + object.className());
}

void InterfaceLoader::checkOutlets(base::Object& object, const std::string& className, InterfaceContext& context) {
    auto* owner = dynamic_cast<OutletOwner*>(&object);
    if (!owner) return;
    for (const std::string& outlet : owner->outletNames(true)) {
        bool connected = false;
        for (const auto& [holder, name] : context.outletsSet_) connected = connected || (holder == &object && name == outlet);
        if (!connected) context.fail("the outlet \"" + outlet + "\" of " + className + " is not connected", outlet);
    }
}

}  // namespace velk::ui

namespace velk::ui {

std::shared_ptr<base::Object> View::loadInterfaceObject(const std::type_info& type, bool (*isKind)(const base::Object&)) {
    auto name = ClassRegistry::shared().nameOf(type);
    if (!name)
        throw InterfaceFileError(std::string(type.name()),
                                 "the class is not in the class registry, so no interface file is known for it");
    auto object = InterfaceLoader::load(*name);
    if (!isKind(*object))
        throw InterfaceFileError(*name + ".json", "its top object is a " + object->className() + ", not a " + *name);
    return object;
}

}  // namespace velk::ui
