#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <velk/base/Error.hpp>

namespace velk::base {

inline constexpr const char* kSharedLibraryErrorDomain = "velk.library";

// A system library opened the first time a feature needs it rather than when the process starts, so a process that
// never uses the feature never maps it. Its entry points are read into typed function tables (see bind).
class SharedLibrary {
public:
    // Opens `soname` (a file name the system's loader finds, "libgumbo.so.1"); none, with an error naming what needs
    // it (`feature`, "Reading HTML text"), the library and the loader's reason, when it cannot be loaded.
    static std::optional<SharedLibrary> open(const std::string& soname, std::string_view feature, Error* error);

    // Reads the entry point `name` into `slot`; false, with the reason, when the library lacks it.
    template <class T>
    bool bind(T& slot, const char* name, Error* error) const {
        void* address = symbol(name, error);
        slot = reinterpret_cast<T>(address);
        return address != nullptr;
    }

    const std::string& soname() const { return soname_; }

    // Says on the console that a feature is missing its library (once per library: tables load once).
    static void report(const Error& error);

private:
    SharedLibrary(void* handle, std::string soname, std::string_view feature)
        : handle_(handle), soname_(std::move(soname)), feature_(feature) {}
    void* symbol(const char* name, Error* error) const;

    void* handle_;  // never closed: tables read from it live as long as the process
    std::string soname_;
    std::string feature_;
};

}  // namespace velk::base
