#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::gfx::detail {

// Images and interface files read from bundles, kept decoded for the next screen that shows them: a screen opens
// without reading and decoding its files again, and a screen prepared ahead (on any thread) opens without reading
// them at all. An entry holds while its file keeps its size and time of change; safe from any thread.
class ResourceCache {
public:
    static std::optional<Image> image(const std::string& path, int scale,
                                      const std::function<std::optional<Image>()>& decode);
    // Shared, not copied: a screen's file is read as it is built, each time the screen opens.
    static std::shared_ptr<const base::Value> json(const std::string& path,
                                                   const std::function<std::optional<base::Value>()>& parse);
};

}  // namespace velk::gfx::detail
