/*
 * Loads the media module with dlopen and returns the backend that its entry function gives.
 * mediaBackend tries once per process, first beside the binary holding this code and then by bare
 * name, and caches either the backend or the reason it failed. loadMediaBackend loads from the
 * given path on every call.
 */
#include <velk/media/internal/MediaBackend.hpp>

#include <dlfcn.h>

#include <filesystem>

#include <velk/media/MediaError.hpp>

namespace velk::media::internal {

namespace {

MediaBackend* open(const std::string& path, std::string& reason) {
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here. RTLD_LOCAL keeps
    // the module's symbols out of the global namespace.
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        using Entry = MediaBackend* (*)();
        if (auto entry = reinterpret_cast<Entry>(dlsym(module, kMediaModuleEntry))) return entry();
        reason = path + " is not the media module: it has no " + kMediaModuleEntry;
        // A library without the entry point is unloaded again.
        dlclose(module);
        return nullptr;
    }
    const char* text = dlerror();
    // dlerror explains why dlopen failed.
    reason = text ? text : path + " could not be loaded";
    return nullptr;
}

base::Error missing(const std::string& reason) {
    return mediaError(MediaErrorCode::moduleMissing,
                      std::string("Writing, reading and playing movies and sound need the media module ") +
                          kMediaModuleName + ", installed beside the library: " + reason);
}

struct Loaded {
    MediaBackend* backend = nullptr;
    std::string reason;
};

// Beside the library (or program) holding this code first, as installed; then where the system looks, which
// in a build tree is the program's run path.
Loaded loadOnce() {
    std::vector<std::string> candidates;
    Dl_info info{};
    // dladdr on a function of this code names the file that holds it.
    if (dladdr(reinterpret_cast<void*>(&loadMediaBackend), &info) && info.dli_fname) {
        std::error_code ignored;
        const auto self = std::filesystem::canonical(info.dli_fname, ignored);
        // canonical resolves links, so the module is looked for beside the real file.
        if (!self.empty()) candidates.push_back((self.parent_path() / kMediaModuleName).string());
    }
    // A bare name makes dlopen search where the system looks for libraries.
    candidates.push_back(kMediaModuleName);
    Loaded loaded;
    for (const std::string& candidate : candidates) {
        std::string reason;
        if ((loaded.backend = open(candidate, reason))) return loaded;
        // The first failure, unless a later candidate exists and still fails: that one says more.
        if (loaded.reason.empty() || std::filesystem::exists(candidate)) loaded.reason = reason;
    }
    return loaded;
}

}  // namespace

MediaBackend* loadMediaBackend(const std::string& path, base::Error* error) {
    std::string reason;
    MediaBackend* backend = open(path, reason);
    if (!backend && error) *error = missing(reason);
    return backend;
}

MediaBackend* mediaBackend(base::Error* error) {
    // A function-local static is initialised once, even with concurrent callers, so a failed load
    // is never retried.
    static const Loaded loaded = loadOnce();
    if (!loaded.backend && error) *error = missing(loaded.reason);
    return loaded.backend;
}

}  // namespace velk::media::internal
