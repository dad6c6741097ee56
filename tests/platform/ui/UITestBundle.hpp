#pragma once
#include <cstdlib>
#include <string>

#include <velk/gfx/Bundle.hpp>

namespace velk::ui::testing {

// The interface files and pictures made for these tests (tests/platform/ui/resources).
inline gfx::Bundle& testBundle() {
    static gfx::Bundle bundle([] {
        const char* root = std::getenv("VELK_SOURCE_DIR");
        return std::string(root ? root : ".") + "/tests/platform/ui/resources";
    }());
    return bundle;
}

}  // namespace velk::ui::testing
