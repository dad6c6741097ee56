/*
 * Builds object graphs from JSON interface files in a bundle's ui folder. Nodes are built depth
 * first: each object is made and named, its outlet and action connections are queued, its other
 * keys are applied as registered properties, and then its subviews and gestures are built. Once
 * every node exists the queued connections run, required outlets are checked, deferred work such
 * as constraints runs, and each built view is woken. An InterfaceContext carries the file name,
 * bundle, owner, id table and work queues through all of this. Every failure throws
 * InterfaceFileError naming the file.
 */
#include <velk/ui/InterfaceLoader.hpp>

#include <functional>
#include <map>
#include <set>

#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/Control.hpp>
#include <velk/ui/GestureRecognizer.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/InterfaceValue.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::ui {

namespace {
// Keys the loader reads itself rather than as properties.
const std::set<std::string> kStructuralKeys = {"class", "id", "outlet", "nib", "subviews", "outlets", "actions", "gestures"};
}  // namespace

InterfaceContext::InterfaceContext(std::string fileName, const gfx::Bundle& bundle, std::shared_ptr<base::Object> owner)
    : fileName_(std::move(fileName)), bundle_(bundle), owner_(std::move(owner)) {}

// "owner" is reserved and answers the owner, which is null until the first object of an ownerless
// load is made. Any other unknown id fails.
std::shared_ptr<base::Object> InterfaceContext::object(const std::string& reference) const {
    if (reference == "owner") return owner_;
    auto it = named_.find(reference);
    if (it == named_.end()) fail("no object has the id \"" + reference + "\"");
    return it->second;
}

void InterfaceContext::name(const std::string& id, std::shared_ptr<base::Object> object) {
    // "owner" cannot be taken as an id, and a second object under an existing id fails instead of
    // replacing the first.
    if (id == "owner" || !named_.emplace(id, std::move(object)).second) fail("the id \"" + id + "\" is used twice");
}

// Deferred work runs after connections and outlet checks; see build.
void InterfaceContext::defer(std::function<void()> work) { deferred_.push_back(std::move(work)); }

void InterfaceContext::connectLater(std::function<void()> work) { connections_.push_back(std::move(work)); }

void InterfaceContext::fail(const std::string& detail, const std::string& outlet) const {
    throw InterfaceFileError(fileName_, detail, outlet);
}

// Existence is checked first so that a missing file and an unreadable one give different messages.
// The missing case names the bundle's ui folder, or says the bundle has no folder.
std::shared_ptr<const base::Value> InterfaceLoader::read(const std::string& name, const gfx::Bundle& bundle) {
    std::string file = name + ".json";
    if (!bundle.pathForResource(name, "json", "ui"))
        throw InterfaceFileError(file, "not found in " + (bundle.path().empty() ? std::string("a bundle without a folder")
                                                                                 : bundle.path() + "/ui"));
    base::Error error;
    auto json = bundle.json(name, "ui", &error);
    if (!json) throw InterfaceFileError(file, "unreadable: " + error.description);
    return json;
}

// Walks the file without building anything. For each string "image" or "highlightedImage" key it
// asks the bundle for that image at the given scale, and asks the main bundle when the bundle
// gives none. A missing or unreadable file is skipped without error.
void InterfaceLoader::prepare(const std::string& name, double scale, const gfx::Bundle& bundle) {
    base::Error ignored;
    const std::shared_ptr<const base::Value> json = bundle.json(name, "ui", &ignored);
    if (!json) return;
    const std::function<void(const base::Value&)> visit = [&](const base::Value& node) {
        if (node.is_array()) {
            for (const auto& item : node) visit(item);
            return;
        }
        if (!node.is_object()) return;
        for (const auto& [key, value] : node.items()) {
            if ((key == "image" || key == "highlightedImage") && value.is_string()) {
                const std::string image = value.get<std::string>();
                if (!bundle.image(image, scale)) gfx::Bundle::main().image(image, scale);
            } else {
                visit(value);
            }
        }
    };
    visit(*json);
}

// With no owner, the first object made becomes the owner.
std::shared_ptr<base::Object> InterfaceLoader::load(const std::string& name, const gfx::Bundle& bundle) {
    const auto json = read(name, bundle);
    InterfaceContext context(name + ".json", bundle, nullptr);
    return build(*json, context);
}

std::shared_ptr<View> InterfaceLoader::loadOwnedView(const std::string& name, ViewController& owner, const gfx::Bundle& bundle) {
    const auto json = read(name, bundle);
    // The controller is the owner, so "owner" references and every node's "outlet" key resolve to
    // it.
    InterfaceContext context(name + ".json", bundle, owner.shared_from_this());
    auto view = std::dynamic_pointer_cast<View>(build(*json, context));
    if (!view) context.fail("the top object of a controller's file must be a view");
    return view;
}

std::shared_ptr<base::Object> InterfaceLoader::build(const base::Value& node, InterfaceContext& context) {
    Built built;
    auto root = buildNode(node, context, built);
    // Nodes may name objects that come later in the file, so connections wait for every node.
    for (auto& work : std::exchange(context.connections_, {})) work();

    // Checks run only after every connection has run. The owner is checked first, then each built
    // object once, skipping the owner when it was built in this file.
    if (context.owner_) checkOutlets(*context.owner_, context.owner_->className(), context);
    for (auto& object : built)
        if (object != context.owner_) checkOutlets(*object, object->className(), context);
    // Deferred work such as constraints runs after connections and checks, so every id is
    // registered and every subview already has its superview.
    for (auto& work : std::exchange(context.deferred_, {})) work();
    // awakeFromNib comes last, once properties, subviews, connections and constraints are in
    // place. Views are woken in the order they were made, so parents come before their children.
    for (auto& object : built)
        if (auto view = std::dynamic_pointer_cast<View>(object)) view->awakeFromNib();
    return root;
}

// The object is made and named before its properties and children, so later nodes can refer to it.
// Outlets and actions only queue work here.
std::shared_ptr<base::Object> InterfaceLoader::buildNode(const base::Value& node, InterfaceContext& context, Built& built) {
    if (!node.is_object()) context.fail("every node must be a JSON object");
    std::string className = base::textOr(node, "class");
    if (className.empty()) context.fail("a node has no \"class\"");

    auto object = makeObject(node, className, context, built);
    connectOutlets(node, object, context);
    applyProperties(node, *object, context);
    auto view = std::dynamic_pointer_cast<View>(object);
    if (node.contains("subviews")) {
        if (!view) context.fail("a " + className + " cannot hold subviews");
        addSubviews(node, *view, context, built);
    }
    if (node.contains("actions")) addActions(node, object, context);
    if (node.contains("gestures")) {
        if (!view) context.fail("a " + className + " cannot hold gesture recognisers");
        addGestures(node, *view, context, built);
    }
    return object;
}

std::shared_ptr<base::Object> InterfaceLoader::makeObject(const base::Value& node, const std::string& className,
                                                          InterfaceContext& context, Built& built) {
    std::shared_ptr<base::Object> object;
    // A "nib" node loads the file named by its class as a nested load with its own context. Its
    // object is not added to this file's built list, so this load does not check or wake it.
    if (base::flagOr(node, "nib")) {
        object = load(className, context.bundle());  // connected and checked within its own file
    } else {
        object = ClassRegistry::shared().make(className);
        if (!object) context.fail("the class \"" + className + "\" is not registered");
        built.push_back(object);
    }
    // In a load without an owner, the top node's object becomes the owner.
    if (!context.owner_) context.owner_ = object;
    // The id is registered before properties and children are read.
    if (node.contains("id")) context.name(InterfaceValue::text(node["id"], context, "id"), object);
    return object;
}

void InterfaceLoader::connectOutlets(const base::Value& node, const std::shared_ptr<base::Object>& object,
                                     InterfaceContext& context) {
    // Outlets are connected later because a target may come later in the file. The holder must be
    // an OutletOwner with that outlet and must accept the target. Each success is recorded for
    // checkOutlets.
    auto connect = [&context](std::shared_ptr<base::Object> holder, std::string outlet,
                              std::function<std::shared_ptr<base::Object>()> resolve) {
        context.connectLater([&context, holder = std::move(holder), outlet = std::move(outlet), resolve = std::move(resolve)] {
            auto* owner = dynamic_cast<OutletOwner*>(holder.get());
            if (!owner || !owner->hasOutlet(outlet))
                context.fail(holder->className() + " has no outlet \"" + outlet + "\"", outlet);
            auto target = resolve();
            if (!owner->connectOutlet(outlet, target))
                context.fail("the outlet \"" + outlet + "\" of " + holder->className() + " cannot hold a " + target->className(),
                             outlet);
            context.outletsSet_.emplace_back(holder.get(), outlet);
        });
    };
    // "outlet" sets an outlet of the owner to this node's object; "outlets" sets this object's own
    // outlets to objects named by id.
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
}

void InterfaceLoader::applyProperties(const base::Value& node, base::Object& object, InterfaceContext& context) {
    for (const auto& [key, value] : node.items()) {
        // Every non-structural key must be a registered property that applies to this object; an
        // unknown key fails rather than being ignored.
        if (kStructuralKeys.count(key)) continue;
        if (!ClassRegistry::shared().applyProperty(object, key, value, context))
            context.fail("\"" + key + "\" is no property of " + object.className());
    }
}

void InterfaceLoader::addSubviews(const base::Value& node, View& view, InterfaceContext& context, Built& built) {
    if (!node["subviews"].is_array()) context.fail("\"subviews\" must be a list");
    // Each child is built fully, including its own subviews, before it is added, so its properties
    // are applied while it has no superview.
    for (const auto& child : node["subviews"]) {
        auto sub = std::dynamic_pointer_cast<View>(buildNode(child, context, built));
        if (!sub) context.fail("a subview of " + view.className() + " is not a view");
        view.addSubview(sub);
    }
}

namespace {
// Each {"selector": ..., "target": id or "owner"} of the list, handed its target once every node exists.
void forEachAction(const base::Value& list, InterfaceContext& context,
                   const std::function<void(std::shared_ptr<base::Object>, std::string, const base::Value&)>& add) {
    if (!list.is_array()) context.fail("\"actions\" must be a list");
    for (const auto& action : list) {
        std::string selector = InterfaceValue::text(action.value("selector", base::Value()), context, "selector");
        // A missing target means the owner. The target is looked up only when the queued work
        // runs, so it may be defined later in the file.
        std::string target = base::textOr(action, "target", "owner");
        context.connectLater([&context, add, selector, target, action] { add(context.object(target), selector, action); });
    }
}
}  // namespace

void InterfaceLoader::addActions(const base::Value& node, const std::shared_ptr<base::Object>& object, InterfaceContext& context) {
    // Only controls take actions. Each entry adds its target and selector for the control event
    // read from the entry's "event".
    auto control = std::dynamic_pointer_cast<Control>(object);
    if (!control) context.fail("a " + object->className() + " has no actions; only controls do");
    forEachAction(node["actions"], context, [&context, control](std::shared_ptr<base::Object> target, std::string selector,
                                                                const base::Value& action) {
        control->addTarget(target, std::move(selector),
                           InterfaceValue::controlEvent(action.value("event", base::Value()), context, "event"));
    });
}

void InterfaceLoader::addGestures(const base::Value& node, View& view, InterfaceContext& context, Built& built) {
    if (!node["gestures"].is_array()) context.fail("\"gestures\" must be a list");
    for (const auto& gesture : node["gestures"]) {
        // The recogniser is built as an ordinary node from a copy without selector and target,
        // since those are not properties; the original entry then supplies the action.
        base::Value recognizerNode = gesture;
        recognizerNode.erase("selector");
        recognizerNode.erase("target");
        auto recognizer = std::dynamic_pointer_cast<GestureRecognizer>(buildNode(recognizerNode, context, built));
        if (!recognizer) context.fail("\"gestures\" of " + view.className() + " holds something that is no gesture recogniser");
        // Wrapped in a one-item list so the shared action reader can queue it.
        if (gesture.contains("selector"))
            forEachAction(base::Value::array({gesture}), context,
                          [recognizer](std::shared_ptr<base::Object> target, std::string selector, const base::Value&) {
                              recognizer->addTarget(target, std::move(selector));
                          });
        view.addGestureRecognizer(recognizer);
    }
}

// Every name that outletNames(true) returns must be recorded as connected on this very object; the
// first one that is not fails, naming it.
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

// Looks up the registered name of the type, loads the interface file of that name with no owner,
// and checks the top object with the caller's predicate. An unregistered type and an object of the
// wrong kind each throw.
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
