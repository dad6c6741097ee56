#pragma once
#include <pango/pangocairo.h>

#include <thread>
#include <vector>

#include <velk/gfx/Font.hpp>

namespace velk::gfx::detail {

// Pango's font maps serve one thread each, so every thread that lays text out owns one, made on its first text.
// A map can also be readied on another thread, its faces found and loaded, and handed to the thread that will lay
// text out first: the main thread's first text then costs what later ones do.
class FontMaps {
public:
    // This thread's map, reloaded when fonts were registered since it last looked.
    static PangoFontMap* current();
    // Makes a map on this thread, lays out `fonts` with it (and draws them at `scale` when above 0: their letters'
    // pixels are kept for every thread) and keeps it for `owner`'s first text; dropped when `owner` already has a
    // map by then, or when a later map is readied for it.
    static void prepare(std::thread::id owner, const std::vector<Font>& fonts, double scale = 0);
};

}  // namespace velk::gfx::detail
