#include "gfx/Font.hpp"

#include <algorithm>

#include "gfx/FontRegistry.hpp"
#include "gfx/detail/TextLayout.hpp"

namespace velk::gfx {
namespace {

struct Metrics {
    double ascent = 0, descent = 0, height = 0;
};

Metrics metricsOf(const Font& font) {
    PangoContext* context = detail::TextLayout::measuringContext();
    PangoFontDescription* description = detail::TextLayout::describe(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
    Metrics result{static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE,
                   static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE,
                   static_cast<double>(pango_font_metrics_get_height(metrics)) / PANGO_SCALE};
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    return result;
}

}  // namespace

Font::Font() : Font({}, FontRegistry::shared().systemFamily(), kDefaultSize, FontWeight::regular, false) {}

Font::Font(std::string faceName, std::string family, double pointSize, FontWeight weight, bool italic)
    : faceName_(std::move(faceName)), family_(std::move(family)), pointSize_(pointSize), weight_(weight), italic_(italic), system_(faceName_.empty()) {}

Font Font::systemFont(double pointSize, FontWeight weight) {
    return Font({}, FontRegistry::shared().systemFamily(), pointSize, weight, false);
}

Font Font::boldSystemFont(double pointSize) { return systemFont(pointSize, FontWeight::bold); }

Font Font::italicSystemFont(double pointSize) {
    return Font({}, FontRegistry::shared().systemFamily(), pointSize, FontWeight::regular, true);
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
    if ((!bold || isBold()) && (!italic || italic_)) return *this;
    Font copy = *this;
    // The trait changes the face, so the result is no longer that exact face.
    copy.faceName_.clear();
    if (bold) copy.weight_ = std::max(weight_, FontWeight::bold);
    copy.italic_ = italic_ || italic;
    return copy;
}

double Font::ascender() const { return metricsOf(*this).ascent; }
double Font::descender() const { return metricsOf(*this).descent; }
double Font::lineHeight() const { return metricsOf(*this).height; }

}  // namespace velk::gfx
