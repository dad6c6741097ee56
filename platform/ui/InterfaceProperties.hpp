#pragma once
#include <functional>
#include <string>

#include <velk/ui/InterfaceLoader.hpp>

namespace velk::ui {

// The node keys of the toolkit's own classes (views, labels, buttons, images, recognisers...).
class InterfaceProperties {
public:
    using Add = std::function<void(const std::string& key, InterfaceLoader::PropertyHandler handler)>;
    static void addBuiltins(const Add& add);
};

}  // namespace velk::ui
