/*
 * Builds a variable's shared data, so every copy sees one name and value.
 */
#include <velk/ui/layout/Variable.hpp>

namespace velk::ui::layout {

Variable::Variable(std::string name) : data_(std::make_shared<Data>(Data{std::move(name), 0})) {}

}  // namespace velk::ui::layout
