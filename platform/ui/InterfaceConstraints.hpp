#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <velk/base/Value.hpp>
#include <velk/ui/layout/LayoutTypes.hpp>

namespace velk::ui {

class InterfaceContext;
class View;

// The layout keys of interface-file nodes. Constraints are written on a node as
//   "constraints": [{"attribute": "top", "relation": "==", "to": "header", "toAttribute": "bottom",
//                    "constant": 8, "multiplier": 1, "priority": 750, "item": "self", "identifier": "..."}]
// where "item" (default "self") and "to" (none for a width or height against a constant) name "self",
// "superview", "owner" or an "id", optionally followed by ".safeArea", ".margins", ".content" or ".frame"
// for a guide; "toAttribute" defaults to "attribute". Views placed this way inside the file stop
// following their frames.
class InterfaceConstraints {
public:
    // Made and activated once every node of the file exists.
    static void add(View& view, const base::Value& list, InterfaceContext& context);
    // {"horizontal": 251, "vertical": 750}.
    static std::vector<std::pair<LayoutAxis, double>> axisPriorities(const base::Value& value, const InterfaceContext& context,
                                                                     const std::string& key);
    static const std::map<std::string, LayoutAxis>& axes();
};

}  // namespace velk::ui
