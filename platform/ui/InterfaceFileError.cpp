/*
 * The message reads Interface file "name": detail; file and outlet are also kept on their own for
 * callers.
 */
#include <velk/ui/InterfaceFileError.hpp>

namespace velk::ui {

InterfaceFileError::InterfaceFileError(const std::string& file, const std::string& detail, const std::string& outlet)
    : std::runtime_error("Interface file \"" + file + "\": " + detail), file_(file), outlet_(outlet) {}

}  // namespace velk::ui
