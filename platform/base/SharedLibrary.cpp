/*
 * Opens a system library through the dynamic loader and reads entry points from it. Each failure
 * becomes an Error naming the feature, the library and, when opening fails, the loader's reason.
 */
#include <velk/base/SharedLibrary.hpp>

#include <dlfcn.h>

#include <velk/base/Console.hpp>

namespace velk::base {

std::optional<SharedLibrary> SharedLibrary::open(const std::string& soname, std::string_view feature, Error* error) {
    // RTLD_NOW resolves every symbol when the library is opened, so unresolvable dependencies fail
    // here rather than at a later call.
    if (void* handle = dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL)) return SharedLibrary(handle, soname, feature);
    const char* reason = dlerror();
    if (error) {
        *error = {kSharedLibraryErrorDomain, 1,
                  std::string(feature) + " needs the system library " + soname + ", which could not be loaded: " +
                      (reason ? reason : "no reason given")};
    }
    return std::nullopt;
}

void* SharedLibrary::symbol(const char* name, Error* error) const {
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address && error) {
        *error = {kSharedLibraryErrorDomain, 2,
                  feature_ + " needs " + name + " from " + soname_ + ", which lacks it (a different version?)"};
    }
    return address;
}

void SharedLibrary::report(const Error& error) { console().print(error.description); }

}  // namespace velk::base
