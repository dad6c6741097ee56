#include <velk/gfx/detail/FontMaps.hpp>

#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include <velk/gfx/FontRegistry.hpp>
#include <velk/gfx/detail/TextLayout.hpp>

namespace velk::gfx::detail {
namespace {

// The map readied for a thread that has none yet, and the threads that have one.
struct Handover {
    std::mutex mutex;
    std::thread::id owner;
    PangoFontMap* map = nullptr;
    unsigned generation = 0;
    std::set<std::thread::id> holders;
};

Handover& handover() {
    static auto* shared = new Handover;  // never destroyed: threads may still end after the process's statics
    return *shared;
}

// This thread's map: the one readied for it, else a new one.
struct Holder {
    PangoFontMap* map = nullptr;
    unsigned generation = 0;

    Holder() {
        Handover& slot = handover();
        std::lock_guard lock(slot.mutex);
        slot.holders.insert(std::this_thread::get_id());
        if (slot.map && slot.owner == std::this_thread::get_id()) {
            map = std::exchange(slot.map, nullptr);
            generation = slot.generation;
        }
    }
    ~Holder() {
        if (map) g_object_unref(map);
        Handover& slot = handover();
        std::lock_guard lock(slot.mutex);
        slot.holders.erase(std::this_thread::get_id());
    }
};

}  // namespace

PangoFontMap* FontMaps::current() {
    thread_local Holder holder;
    const unsigned generation = FontRegistry::shared().generation();
    if (!holder.map) {
        holder.map = pango_cairo_font_map_new();
        holder.generation = generation;
    }
    if (holder.generation != generation) {
        holder.generation = generation;
        if (PANGO_IS_FC_FONT_MAP(holder.map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(holder.map));
    }
    return holder.map;
}

void FontMaps::prepare(std::thread::id owner, const std::vector<Font>& fonts, double scale) {
    {
        Handover& slot = handover();
        std::lock_guard lock(slot.mutex);
        if (slot.holders.contains(owner)) return;
    }
    const unsigned generation = FontRegistry::shared().generation();
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* context = pango_font_map_create_context(map);
    TextLayout::configure(context);
    // Measuring finds each face, loads it and shapes the letters most titles are made of.
    AttributedString sample;
    for (const Font& font : fonts) {
        TextAttributes attributes;
        attributes.font = font;
        sample.append({"ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 .,:;!?'-()", attributes});
    }
    const TextLayout layout(context, sample, 0, 0, {});
    const Size size = layout.size();
    if (scale > 0) {
        // Drawn, the letters are rendered once for every thread that draws them in these fonts at this scale.
        const int width = static_cast<int>(std::ceil(size.width * scale));
        const int height = static_cast<int>(std::ceil(size.height * scale));
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_set_device_scale(surface, scale, scale);
        cairo_t* cr = cairo_create(surface);
        layout.draw(cr, {0, 0});
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    g_object_unref(context);

    Handover& slot = handover();
    std::lock_guard lock(slot.mutex);
    if (slot.holders.contains(owner)) {
        g_object_unref(map);
        return;
    }
    if (slot.map) g_object_unref(slot.map);
    slot.owner = owner;
    slot.map = map;
    slot.generation = generation;
}

}  // namespace velk::gfx::detail
