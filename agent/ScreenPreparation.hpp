#pragma once

namespace velk {

// Readies what the chooser and the report form open with (their interface files, the images they name, the text
// libraries their styling calls on) on a queue of its own once the button is up, so the tap that opens a screen
// pays for building and drawing it, not for reading and decoding files.
class ScreenPreparation {
public:
    // Once per process; later calls do nothing. Called on the main thread after the button's first frame.
    static void start(double scale);
};

}  // namespace velk
