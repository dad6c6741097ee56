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
    // Throws InterfaceFileError about this file.
    [[noreturn]] void fail(const std::string& detail, const std::string& outlet = {}) const;

private:
    friend class InterfaceLoader;

    std::string fileName_;
    const gfx::Bundle& bundle_;
    std::shared_ptr<base::Object> owner_;
    std::map<std::string, std::shared_ptr<base::Object>> named_;
    std::vector<std::function<void()>> deferred_;
    std::vector<std::pair<base::Object*, std::string>> outletsSet_;  // (object, outlet) pairs connected
};

// Builds objects from interface files: resources/ui/<Name>.json (format: resources/ui/README.md).
class InterfaceLoader {
public:
    // Applies one key of a node to the object; false when the key does not apply to this kind of object.
    using PropertyHandler = std::function<bool(base::Object& object, const base::Value& value, InterfaceContext& context)>;

    // Teaches the loader a node key (e.g. "constraints", "arrangedSubviews"); handlers of one key are
    // tried in the order they were added.
    static void registerProperty(const std::string& key, PropertyHandler handler);

    // The file's root object, which also owns its outlets and actions.
    static std::shared_ptr<base::Object> load(const std::string& name, const gfx::Bundle& bundle = gfx::Bundle::framework());
    // The file's root view, with outlets and actions going to `owner`.
    static std::shared_ptr<View> loadOwnedView(const std::string& name, ViewController& owner,
                                               const gfx::Bundle& bundle = gfx::Bundle::framework());
    // The file's JSON; throws InterfaceFileError when it is missing or malformed.
    static base::Value read(const std::string& name, const gfx::Bundle& bundle);
    // Builds one node and its subtree into an existing context and connects its outlets and deferred work.
    // With no owner in the context, the node's own object becomes the owner.
    static std::shared_ptr<base::Object> build(const base::Value& node, InterfaceContext& context);

private:
    static std::shared_ptr<base::Object> buildNode(const base::Value& node, InterfaceContext& context,
                                                   std::vector<std::shared_ptr<base::Object>>& built);
    static void applyProperty(base::Object& object, const std::string& key, const base::Value& value,
                              InterfaceContext& context);
    static void checkOutlets(base::Object& object, const std::string& className, InterfaceContext& context);
};

}  // namespace velk::ui
