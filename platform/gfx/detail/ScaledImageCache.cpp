/*
 * Keeps resampled copies of images in one process-wide store, keyed by the address of the source's
 * pixels and the target size. scaled looks a copy up under the mutex and moves it to the front of
 * the recency list. On a miss it resamples with cairo outside the lock, inserts the copy at the
 * front and evicts from the back until the bytes held fit kBudget. drop removes every copy of one
 * source. The list, the map and the byte count change only under the mutex, and removed pixels are
 * released only after it is unlocked.
 */
#include <velk/gfx/detail/ScaledImageCache.hpp>

#include <cairo.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace velk::gfx::detail {
namespace {

// One kept copy: the source pixel address it came from, the size it was resampled to, and its
// pixels; bytes() counts stride times rows, so row padding counts against the budget.
struct Copy {
    const std::uint8_t* source;
    int width, height;
    Image image;
    std::size_t bytes() const { return static_cast<std::size_t>(image.stride()) * image.pixelHeight(); }
};

struct Store {
    std::mutex mutex;
    std::list<Copy> recent;  // most recently drawn first
    // Every entry of recent is also listed under its source here, so a lookup scans only that
    // source's copies; held is the sum of bytes() over recent.
    std::unordered_map<const std::uint8_t*, std::vector<std::list<Copy>::iterator>> bySource;
    std::size_t held = 0;

    // Unlinks a copy; its pixels are handed back to the caller, to be freed outside the lock (freeing an
    // image drops its own copies, which takes the lock).
    Image remove(std::list<Copy>::iterator copy) {
        auto& siblings = bySource[copy->source];
        siblings.erase(std::find(siblings.begin(), siblings.end(), copy));
        // An emptied vector is erased, so bySource holds only sources that still have copies and
        // drop's lookup returns early for the rest.
        if (siblings.empty()) bySource.erase(copy->source);
        held -= copy->bytes();
        Image pixels = std::move(copy->image);
        recent.erase(copy);
        return pixels;
    }
};

// Never destroyed: images may be freed during exit, after function statics are gone.
Store& store() {
    static Store* instance = new Store;
    return *instance;
}

Image resample(const Image& image, int width, int height) {
    Image copy(width, height, image.scale());
    cairo_surface_t* target = cairo_image_surface_create_for_data(copy.mutableBytes(), CAIRO_FORMAT_ARGB32, width,
                                                                  height, copy.stride());
    // Cairo only reads a source surface; the image stays untouched.
    cairo_surface_t* source = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(image.bytes()),
                                                                  CAIRO_FORMAT_ARGB32, image.pixelWidth(),
                                                                  image.pixelHeight(), image.stride());
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, static_cast<double>(width) / image.pixelWidth(), static_cast<double>(height) / image.pixelHeight());
    cairo_set_source_surface(cr, source, 0, 0);
    // PAD repeats the edge pixels where the filter samples past the border instead of fading to
    // transparent; SOURCE replaces the target's pixels rather than blending over them.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    // Flushed while the surface still exists, so the painted pixels are in copy's buffer before it
    // is returned.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    return copy;
}

}  // namespace

std::optional<Image> ScaledImageCache::scaled(const Image& image, int width, int height) {
    if (image.isEmpty() || width <= 0 || height <= 0) return std::nullopt;
    // With the 8 MiB limit (8,388,608 bytes), 1448 x 1448 x 4 = 8,386,816 is kept, while 1449 x
    // 1449 x 4 = 8,398,404 is refused.
    if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4 > kLargestCopy) return std::nullopt;
    Store& s = store();
    const std::uint8_t* source = image.bytes();
    {
        std::lock_guard lock(s.mutex);
        if (auto found = s.bySource.find(source); found != s.bySource.end()) {
            for (auto copy : found->second) {
                if (copy->width != width || copy->height != height) continue;
                // Splicing moves the node without invalidating the iterators stored in bySource.
                s.recent.splice(s.recent.begin(), s.recent, copy);
                return copy->image;
            }
        }
    }
    // Resampled outside the lock: another thread may draw meanwhile (at worst both resample the same image).
    Image copy = resample(image, width, height);
    // Declared outside the locked block, so evicted pixels are freed after the lock is released.
    std::vector<Image> evicted;
    {
        std::lock_guard lock(s.mutex);
        s.recent.push_front({source, width, height, copy});
        s.bySource[source].push_back(s.recent.begin());
        // The new copy is at the front, so eviction from the back takes older copies first; a copy
        // is at most kLargestCopy, below kBudget, so the loop stops before reaching the new one.
        s.held += s.recent.front().bytes();
        while (s.held > kBudget) evicted.push_back(s.remove(std::prev(s.recent.end())));
    }
    return copy;
}

void ScaledImageCache::drop(const std::uint8_t* source) {
    Store& s = store();
    // Declared before the guard, so the guard is destroyed first and the dropped pixels are freed
    // unlocked.
    std::vector<Image> dropped;
    std::lock_guard lock(s.mutex);
    auto found = s.bySource.find(source);
    if (found == s.bySource.end()) return;
    // Copied because remove edits, and at the end erases, the map entry being walked.
    const auto copies = found->second;
    for (auto copy : copies) dropped.push_back(s.remove(copy));
}

std::size_t ScaledImageCache::bytesHeld() {
    Store& s = store();
    std::lock_guard lock(s.mutex);
    return s.held;
}

}  // namespace velk::gfx::detail
