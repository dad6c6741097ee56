/*
 * Builds Font values and measures them. Constructors take the system family from FontRegistry,
 * named() resolves an exact face through it, and the with- methods return changed copies.
 * lineHeight() asks Pango for the described font's metrics and keeps the answers in a per-thread
 * cache, which is emptied whenever the registry's generation changes.
 */
#include <velk/gfx/Font.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include <velk/gfx/FontRegistry.hpp>
#include <velk/gfx/detail/TextLayout.hpp>

namespace velk::gfx {
Font::Font() : Font({}, FontRegistry::shared().systemFamily(), kDefaultSize, FontWeight::regular, false) {}

Font::Font(std::string faceName, std::string family, double pointSize, FontWeight weight, bool italic)
    : faceName_(std::move(faceName)), family_(std::move(family)), pointSize_(pointSize), weight_(weight), italic_(italic), system_(faceName_.empty()) {}

Font Font::systemFont(double pointSize, FontWeight weight) {
    return Font({}, FontRegistry::shared().systemFamily(), pointSize, weight, false);
}

std::optional<Font> Font::named(const std::string& faceName, double pointSize) {
    auto face = FontRegistry::shared().face(faceName);
    if (!face) return std::nullopt;
    return Font(faceName, face->family, pointSize, face->weight, face->italic);
}

Font Font::withSize(double pointSize) const {
    Font copy = *this;
    copy.pointSize_ = pointSize;
    return copy;
}

Font Font::withTraits(bool bold, bool italic) const {
    // When every requested trait is already present, the font is returned as is and keeps its
    // exact face name; e.g. withTraits(true, false) on a semibold font.
    if ((!bold || isBold()) && (!italic || italic_)) return *this;
    Font copy = *this;
    // The trait changes the face, so the result is no longer that exact face.
    copy.faceName_.clear();
    // max keeps a heavier weight: black stays black, and regular becomes bold.
    if (bold) copy.weight_ = std::max(weight_, FontWeight::bold);
    copy.italic_ = italic_ || italic;
    return copy;
}

double Font::lineHeight() const {
    // Pango shapes a sample text for every metrics query, and text fields ask on every frame they draw.
    struct Known {
        std::vector<std::pair<Font, double>> heights;
        unsigned generation = 0;
    };
    constexpr std::size_t kKept = 64;
    thread_local Known known;
    // A registered font may change which face a family gives.
    if (const unsigned generation = FontRegistry::shared().generation(); generation != known.generation) {
        known.heights.clear();
        known.generation = generation;
    }
    for (const auto& [font, height] : known.heights) {
        if (font == *this) return height;
    }
    PangoFontDescription* description = detail::TextLayout::describe(*this);
    PangoFontMetrics* metrics = pango_context_get_metrics(detail::TextLayout::measuringContext(), description, nullptr);
    double height = static_cast<double>(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    // Once 64 fonts are cached, the whole list is dropped rather than one entry, so the linear
    // scan above stays short.
    if (known.heights.size() == kKept) known.heights.clear();
    known.heights.emplace_back(*this, height);
    return height;
}

}  // namespace velk::gfx
