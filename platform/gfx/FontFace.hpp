#pragma once
#include <string>

#include <velk/gfx/FontWeight.hpp>

namespace velk::gfx {

// One installed face as fontconfig lists it.
struct FontFace {
    std::string postScriptName;  // "Inter-Medium"
    std::string fullName;        // "Inter Medium"
    std::string family;          // "Inter"
    FontWeight weight = FontWeight::regular;
    bool italic = false;
    std::string file;

    bool operator==(const FontFace&) const = default;
};

}  // namespace velk::gfx
