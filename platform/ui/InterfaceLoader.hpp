#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Object.hpp>
#include <velk/base/Value.hpp>
#include <velk/gfx/Bundle.hpp>

namespace velk::ui {

class View;
class ViewController;

// The state of one file being built: named objects, the owner, work left for after all nodes exist.
class InterfaceContext {
public:
    InterfaceContext(std::string fileName, const gfx::Bundle& bundle, std::shared_ptr<base::Object> owner);

    const std::string& fileName() const { return fileName_; }
    const gfx::Bundle& bundle() const { return bundle_; }
    // What "outlet" keys and actions without a target refer to.
    const std::shared_ptr<base::Object>& owner() const { return owner_; }
    void setOwner(std::shared_ptr<base::Object> owner) { owner_ = std::move(owner); }

    // "owner" or an "id" of this file; throws InterfaceFileError for an unknown name.
    std::shared_ptr<base::Object> object(const std::string& reference) const;
    void name(const std::string& id, std::shared_ptr<base::Object> object);
    // Runs after every node of the file is built and every outlet connected (constraints, for example).
    void defer(std::function<void()> work);
    // Runs once every node of the file exists, before outlets are checked (outlets, actions).
    void connectLater(std::function<void()> work);
    // Throws InterfaceFileError about this file.
    [[noreturn]] void fail(const std::string& detail, const std::string& outlet = {}) const;

private:
    friend class InterfaceLoader;

    std::string fileName_;
    const gfx::Bundle& bundle_;
    std::shared_ptr<base::Object> owner_;
    std::map<std::string, std::shared_ptr<base::Object>> named_;
    std::vector<std::function<void()>> connections_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::pair<base::Object*, std::string>> outletsSet_;  // (object, outlet) pairs connected
};

// Builds objects from interface files: resources/ui/<Name>.json (format: resources/ui/README.md).
// A node's keys other than the structural ones below are properties its class declares (ui/InterfaceClass.hpp).
class InterfaceLoader {
public:
    // The file's root object, which also owns its outlets and actions.
    static std::shared_ptr<base::Object> load(const std::string& name, const gfx::Bundle& bundle = gfx::Bundle::framework());
    // The file's root view, with outlets and actions going to `owner`.
    static std::shared_ptr<View> loadOwnedView(const std::string& name, ViewController& owner,
                                               const gfx::Bundle& bundle = gfx::Bundle::framework());
    // The file's JSON; throws InterfaceFileError when it is missing or malformed.
    static std::shared_ptr<const base::Value> read(const std::string& name, const gfx::Bundle& bundle);
    // Reads the file and decodes the images it names at `scale`, on any thread, so that its first load reads and
    // decodes neither (see gfx::detail::ResourceCache). A missing or malformed file is left for the load to report.
    static void prepare(const std::string& name, double scale, const gfx::Bundle& bundle = gfx::Bundle::framework());
    // Builds one node and its subtree into an existing context and connects its outlets and deferred work.
    // With no owner in the context, the node's own object becomes the owner.
    static std::shared_ptr<base::Object> build(const base::Value& node, InterfaceContext& context);

private:
    using Built = std::vector<std::shared_ptr<base::Object>>;

    static std::shared_ptr<base::Object> buildNode(const base::Value& node, InterfaceContext& context, Built& built);
    static std::shared_ptr<base::Object> makeObject(const base::Value& node, const std::string& className,
                                                    InterfaceContext& context, Built& built);
    static void connectOutlets(const base::Value& node, const std::shared_ptr<base::Object>& object, InterfaceContext& context);
    static void applyProperties(const base::Value& node, base::Object& object, InterfaceContext& context);
    static void addSubviews(const base::Value& node, View& view, InterfaceContext& context, Built& built);
    static void addActions(const base::Value& node, const std::shared_ptr<base::Object>& object, InterfaceContext& context);
    static void addGestures(const base::Value& node, View& view, InterfaceContext& context, Built& built);
    static void checkOutlets(base::Object& object, const std::string& className, InterfaceContext& context);
};

}  // namespace velk::ui
