/*
 * Memoizes TextLayout objects per thread in a least-recently-used list, with a hash map from the
 * full key to its list node. layout first discards everything if the font registry's generation
 * has changed, then sets the height to zero for text that does not truncate and looks the key up.
 * A hit moves to the front; a miss builds a layout, inserts it at the front and evicts the oldest
 * once the count passes kKept. Layouts are shared pointers, so an evicted one lives on for callers
 * that still hold it.
 */
#include <velk/gfx/detail/TextLayoutCache.hpp>

#include <functional>
#include <list>
#include <unordered_map>

#include <velk/gfx/FontRegistry.hpp>

namespace velk::gfx::detail {
namespace {

// Every argument of layout is part of the key, and equality compares all fields.
struct Key {
    AttributedString text;
    double width, height;
    TextOptions options;
    double alpha;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    // Mixes only the width, height, alpha, line count and the runs' texts; keys that differ only
    // in other fields can hash alike and are told apart by ==.
    std::size_t operator()(const Key& key) const {
        std::size_t hash = std::hash<double>()(key.width) ^ std::hash<double>()(key.height) * 31 ^
                           std::hash<double>()(key.alpha) * 131 ^ static_cast<std::size_t>(key.options.numberOfLines);
        for (const auto& run : key.text.runs()) hash = hash * 1000003 ^ std::hash<std::string>()(run.text);
        return hash;
    }
};

struct Store {
    using Entry = std::pair<Key, std::shared_ptr<const TextLayout>>;
    std::list<Entry> recent;  // most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> byKey;
    unsigned generation = 0;
};

}  // namespace

std::shared_ptr<const TextLayout> TextLayoutCache::layout(const AttributedString& text, double width, double height,
                                                          const TextOptions& options, double alpha) {
    thread_local Store store;
    // Layouts made before a font registration may show the wrong faces.
    if (const unsigned generation = FontRegistry::shared().generation(); generation != store.generation) {
        store.byKey.clear();
        store.recent.clear();
        store.generation = generation;
    }
    // The height limits truncating text alone: other text keeps one layout whatever box it is drawn in.
    const bool truncates = width > 0 && (options.lineBreakMode == LineBreakMode::byTruncatingHead ||
                                         options.lineBreakMode == LineBreakMode::byTruncatingMiddle ||
                                         options.lineBreakMode == LineBreakMode::byTruncatingTail);
    // Wrapping text in a 200 x 50 box and in a 200 x 80 box shares one key, with height 0.
    Key key{text, width, truncates ? height : 0, options, alpha};
    if (auto found = store.byKey.find(key); found != store.byKey.end()) {
        store.recent.splice(store.recent.begin(), store.recent, found->second);
        return found->second->second;
    }
    // Built with the height in the key, so the layout matches what the key says.
    auto made = std::make_shared<const TextLayout>(text, width, key.height, options, alpha);
    store.recent.emplace_front(key, made);
    store.byKey.emplace(std::move(key), store.recent.begin());
    // The 513th distinct layout evicts the least recently used one.
    if (store.recent.size() > kKept) {
        store.byKey.erase(store.recent.back().first);
        store.recent.pop_back();
    }
    return made;
}

}  // namespace velk::gfx::detail
