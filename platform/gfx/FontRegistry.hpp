#pragma once
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <velk/base/Error.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/FontFace.hpp>

namespace velk::gfx {

// The installed faces (fontconfig) plus font files the host or tests register. Thread-safe.
class FontRegistry {
public:
    static FontRegistry& shared();

    // The face whose PostScript name or full name is exactly `name`; none when absent (never a substitute).
    std::optional<FontFace> face(const std::string& name) const;
    bool hasFamily(const std::string& family) const;

    // Makes a font file usable by name and by family for the rest of the process.
    bool registerFontFile(const std::string& path, base::Error* error = nullptr);

    // The sans family behind the system font: Inter when installed, else DejaVu Sans, else "sans-serif".
    std::string systemFamily() const;

    // Reads the installed fonts (fontconfig's configuration and caches: milliseconds, the first time) on a thread
    // of its own, then readies `owner`'s text (the calling thread's by default) with the `fonts` it names there (faces found, loaded and
    // measured, and their common letters drawn at `scale` pixels per point when given), so that the caller's first
    // text, on the main thread say, costs what later text does. The future is ready when that is done.
    std::shared_future<void> preload(std::function<std::vector<Font>()> fonts = {},
                                     std::thread::id owner = std::this_thread::get_id(), double scale = 0) const;

    // Bumped by every registration, so text engines on every thread reload their font lists.
    unsigned generation() const { return generation_.load(); }

private:
    FontRegistry() = default;

    mutable std::mutex mutex_;
    mutable std::optional<std::string> systemFamily_;
    // Faces by the name asked, found or not: each lookup scans every installed face.
    mutable std::map<std::string, std::optional<FontFace>> faces_;
    std::atomic<unsigned> generation_{0};
};

}  // namespace velk::gfx
