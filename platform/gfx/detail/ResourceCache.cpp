/*
 * Caches decoded images and parsed JSON in one process-wide map keyed by path and scale, reusing
 * an entry only while the file's size and modification time match those recorded when it was made.
 * Decoding runs outside the lock, so two threads may decode the same file at once; the later
 * result replaces the earlier one. Images count against a byte cap; JSON counts nothing.
 */
#include <velk/gfx/detail/ResourceCache.hpp>

#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>
#include <variant>

namespace velk::gfx::detail {
namespace {

// Decoded pixels kept at most: icons and backgrounds fit many times; a host's large pictures stop filling it.
constexpr std::size_t kMaxImageBytes = 32u << 20;

struct Stamp {
    long long size = -1;
    long long changed = 0;
    bool operator==(const Stamp&) const = default;
};

// Modification time in nanoseconds: 5 s and 3 ns give 5000000003. A file that stat cannot read
// gives none.
std::optional<Stamp> stampOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Stamp{static_cast<long long>(info.st_size),
                 static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

struct Entry {
    Stamp stamp;
    std::variant<Image, std::shared_ptr<const base::Value>> value;
};

struct Store {
    std::mutex mutex;
    std::map<std::pair<std::string, int>, Entry> entries;  // (path, scale); scale 0 for JSON
    std::size_t imageBytes = 0;
};

Store& store() {
    static auto* shared = new Store;  // never destroyed: threads may still read while the process exits
    return *shared;
}

template <class T, class Make>
std::optional<T> cached(const std::string& path, int scale, const Make& make) {
    const std::optional<Stamp> stamp = stampOf(path);
    // Files without a stamp are made afresh on every call and never stored.
    if (!stamp) return make();
    Store& shared = store();
    const auto key = std::make_pair(path, scale);
    {
        std::lock_guard lock(shared.mutex);
        if (auto found = shared.entries.find(key); found != shared.entries.end() && found->second.stamp == *stamp) {
            return std::get<T>(found->second.value);
        }
    }
    std::optional<T> made = make();
    if (!made) return made;
    std::size_t bytes = 0;
    if constexpr (std::is_same_v<T, Image>) bytes = static_cast<std::size_t>(made->stride()) * made->pixelHeight();
    std::lock_guard lock(shared.mutex);
    // An outdated entry's pixel bytes are subtracted before it is erased, so imageBytes stays the
    // sum of the images kept.
    if (auto old = shared.entries.find(key); old != shared.entries.end()) {
        if (const auto* image = std::get_if<Image>(&old->second.value)) {
            shared.imageBytes -= static_cast<std::size_t>(image->stride()) * image->pixelHeight();
        }
        shared.entries.erase(old);
    }
    // Past the cap a new image is returned but not kept; existing entries stay, and none is
    // evicted.
    if (shared.imageBytes + bytes <= kMaxImageBytes) {
        shared.imageBytes += bytes;
        shared.entries.emplace(key, Entry{*stamp, *made});
    }
    return made;
}

}  // namespace

std::optional<Image> ResourceCache::image(const std::string& path, int scale,
                                          const std::function<std::optional<Image>()>& decode) {
    return cached<Image>(path, scale, decode);
}

std::shared_ptr<const base::Value> ResourceCache::json(const std::string& path,
                                                       const std::function<std::optional<base::Value>()>& parse) {
    using Shared = std::shared_ptr<const base::Value>;
    // Parsed values are kept behind a shared pointer, so every caller shares one copy; a failed
    // parse gives nullptr.
    return cached<Shared>(path, 0, [&]() -> std::optional<Shared> {
               std::optional<base::Value> parsed = parse();
               if (!parsed) return std::nullopt;
               return std::make_shared<const base::Value>(std::move(*parsed));
           }).value_or(nullptr);
}

}  // namespace velk::gfx::detail
