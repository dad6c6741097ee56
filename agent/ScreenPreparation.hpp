#pragma once
#include <velk/base/Value.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk {

// Readies what the chooser and the report form open with once the button is up, so the tap that opens a screen
// pays for building and drawing it, not for reading files and loading fonts. On a queue of its own: the interface
// files, the images they name and the text libraries their styling calls on. Then on the main thread, one view per
// turn so that no turn takes long: the chooser, built apart from the window, has each of its texts and images
// drawn once (its faces loaded, glyphs drawn, texts laid out and images scaled for this thread's next frames).
class ScreenPreparation {
public:
    // Once per process; later calls do nothing. Called on the main thread after the button's first frame, with the
    // configuration the chooser will show and the window's size.
    static void start(const base::Value& configuration, bool isDark, gfx::Size size, double scale);
};

}  // namespace velk
