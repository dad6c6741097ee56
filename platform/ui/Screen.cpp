/*
 * Holds the one shared screen, created on the first call to main().
 */
#include <velk/ui/Screen.hpp>

namespace velk::ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

}  // namespace velk::ui
