/*
 * Finds resources under a bundle's root folder: the framework bundle, found from where this code
 * was loaded, and a shared main bundle whose root setPath changes. path_ is guarded by mutex_, and
 * each lookup copies it once through path(), so a concurrent setPath affects whole lookups only. A
 * lookup builds root/subdirectory/name.extension and checks the kind of the file; images try
 * several scale suffixes, and both images and JSON pass through ResourceCache.
 */
#include <velk/gfx/Bundle.hpp>

#include <dlfcn.h>
#include <errno.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <velk/base/Directories.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/StringsFile.hpp>
#include <velk/gfx/detail/ResourceCache.hpp>

namespace velk::gfx {
namespace {

namespace fs = std::filesystem;

bool isDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path, ignored);
}

// Where this code was loaded from: the shared library, or the program it is linked into.
fs::path loadedFrom() {
    Dl_info info{};
    // dladdr on a function of this file names the object holding it, library or program.
    if (dladdr(reinterpret_cast<const void*>(&loadedFrom), &info) == 0 || !info.dli_fname) return {};
    std::error_code ignored;
    // A program's name is as it was started, maybe relative to a folder the host has left since: the kernel
    // knows where the program is.
    if (std::string_view(info.dli_fname) == program_invocation_name) {
        const fs::path program = fs::read_symlink("/proc/self/exe", ignored);
        // If the link cannot be read, the canonical path below is tried instead.
        if (!ignored) return program.parent_path();
    }
    // When that fails too the path is empty, its parent is empty, and frameworkPath returns none.
    return fs::canonical(info.dli_fname, ignored).parent_path();
}

std::string frameworkPath() {
    // The environment variable overrides every other place.
    if (const char* env = std::getenv("VELK_RESOURCES_DIR"); env && *env) return env;  // made absolute by the bundle
    const fs::path here = loadedFrom();
    if (here.empty()) return {};
    // A resources folder beside the binary comes before the share layout.
    if (isDirectory(here / "resources")) return (here / "resources").string();
    // <prefix>/share/velk/resources for a library in <prefix>/lib (or lib/<arch>); a build folder is laid out
    // the same way for its programs, however deep they sit.
    for (fs::path folder = here; folder.has_relative_path(); folder = folder.parent_path()) {
        const fs::path candidate = folder / "share" / "velk" / "resources";
        if (isDirectory(candidate)) return candidate.string();
    }
    return {};
}

std::string fileName(const std::string& name, const std::string& extension) {
    return extension.empty() ? name : name + "." + extension;
}

// The scales to try for a screen: its own, then larger ones, then smaller ones.
std::vector<int> scalesFor(double screenScale) {
    // Rounded and clamped to 1–3: scale 2 gives {2, 3, 1}, and 0.5 or less gives {1, 2, 3}.
    int own = std::clamp(static_cast<int>(std::lround(screenScale)), 1, 3);
    std::vector<int> order{own};
    for (int s = own + 1; s <= 3; ++s) order.push_back(s);
    for (int s = own - 1; s >= 1; --s) order.push_back(s);
    return order;
}

}  // namespace

// A folder given relative is taken against the working folder of now, so a later change of folder moves nothing.
Bundle::Bundle(std::string path) : path_(base::absolutePath(path)) {}

Bundle& Bundle::framework() {
    static Bundle bundle(frameworkPath());
    return bundle;
}

Bundle& Bundle::main() {
    static Bundle bundle;
    return bundle;
}

std::string Bundle::path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void Bundle::setPath(std::string path) {
    // Made absolute before taking the lock, so the lock covers only the store.
    path = base::absolutePath(path);
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
}

bool Bundle::exists() const {
    std::string root = path();
    return !root.empty() && isDirectory(root);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& extension,
                                                   const std::string& subdirectory) const {
    std::string root = path();
    // No root or no name gives none before the file system is touched.
    if (root.empty() || name.empty()) return std::nullopt;
    fs::path file = fs::path(root) / subdirectory / fileName(name, extension);
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) return std::nullopt;
    // Normalising removes "." parts and the separator an empty subdirectory leaves.
    return file.lexically_normal().string();
}

std::optional<std::string> Bundle::pathForDirectory(const std::string& name, const std::string& extension,
                                                    const std::string& subdirectory) const {
    std::string root = path();
    if (root.empty() || name.empty()) return std::nullopt;
    fs::path folder = fs::path(root) / subdirectory / fileName(name, extension);
    if (!isDirectory(folder)) return std::nullopt;
    return folder.lexically_normal().string();
}

std::string Bundle::localizedString(const std::string& key, const std::string& value, const std::string& table) const {
    // The key stands in when no value is given.
    const std::string fallback = value.empty() ? key : value;
    auto file = pathForResource(table, "strings");
    if (!file) return fallback;
    auto bytes = base::FileManager::defaultManager().contents(*file);
    if (!bytes) return fallback;
    // The table file is read and parsed on every call; an unreadable or malformed file gives the
    // fallback.
    auto entries = base::StringsFile::parse(*bytes);
    if (!entries) return fallback;
    auto found = entries->find(key);
    return found == entries->end() ? fallback : found->second;
}

std::optional<Image> Bundle::image(const std::string& name, double screenScale) const {
    // ".png" is stripped only when a name precedes it, so ".png" alone stays as it is.
    std::string stem = name.size() > 4 && name.ends_with(".png") ? name.substr(0, name.size() - 4) : name;
    for (int scale : scalesFor(screenScale)) {
        std::string file = scale == 1 ? stem : stem + "@" + std::to_string(scale) + "x";
        // At each scale the images folder comes before the root folder.
        for (const char* folder : {"images", ""}) {
            if (auto found = pathForResource(file, "png", folder)) {
                const auto decode = [&] { return Image::contentsOfFile(*found, scale); };
                // A file that fails to decode moves the search on to the next folder or scale.
                if (auto image = detail::ResourceCache::image(*found, scale, decode)) return image;
            }
        }
    }
    return std::nullopt;
}

std::shared_ptr<const base::Value> Bundle::json(const std::string& name, const std::string& subdirectory,
                                                base::Error* error) const {
    auto fail = [&](std::string text) -> std::shared_ptr<const base::Value> {
        if (error) *error = {"velk.gfx.bundle", 1, std::move(text)};
        return nullptr;
    };
    std::string shown = (subdirectory.empty() ? "" : subdirectory + "/") + name + ".json";
    auto file = pathForResource(name, "json", subdirectory);
    if (!file) return fail("Resource " + shown + " not found in bundle " + (path().empty() ? "(none)" : path()));
    std::optional<std::string> problem;
    // problem is set only when the loader runs and fails.
    auto value = detail::ResourceCache::json(*file, [&]() -> std::optional<base::Value> {
        base::Error readError;
        auto bytes = base::FileManager::defaultManager().contents(*file, &readError);
        if (!bytes) {
            problem = "Cannot read " + *file + ": " + readError.description;
            return std::nullopt;
        }
        base::Error parseError;
        auto parsed = base::parseJSON(*bytes, &parseError);
        if (!parsed) problem = "Malformed JSON in " + *file + ": " + parseError.description;
        return parsed;
    });
    // Without a recorded problem, a plain "Cannot read" message names the file.
    if (!value) return fail(problem.value_or("Cannot read " + *file));
    return value;
}

}  // namespace velk::gfx
