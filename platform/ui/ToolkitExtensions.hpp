#pragma once

namespace velk::ui {

class ClassRegistry;

// Teaches interface files the layout toolkit: its classes, their properties, and constraints.
// Constraints are written on a node as
//   "constraints": [{"attribute": "top", "relation": "==", "to": "header", "toAttribute": "bottom",
//                    "constant": 8, "multiplier": 1, "priority": 750, "item": "self", "identifier": "..."}]
// where "item" (default "self") and "to" (none for a width or height against a constant) name "self",
// "superview", "owner" or an "id", optionally followed by ".safeArea", ".margins", ".content" or ".frame"
// for a guide; "toAttribute" defaults to "attribute". Views placed this way inside the file stop
// following their frames.
class ToolkitExtensions {
public:
    static void registerAll(ClassRegistry& registry);
};

}  // namespace velk::ui
