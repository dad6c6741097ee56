#pragma once
#include <optional>
#include <string>

#include <velk/base/URL.hpp>
#include <velk/gfx/Image.hpp>

namespace velk::ui {

// What a photo-library pick hands over: the kind of item, and its picture or its movie.
struct ImagePickerInfo {
    std::string mediaType;                   // UniformType::kImage or UniformType::kMovie
    std::optional<base::URL> imageURL;       // a picked picture's file
    std::optional<gfx::Image> originalImage; // that picture, decoded
    std::optional<base::URL> mediaURL;       // a picked movie's file
};

}  // namespace velk::ui
