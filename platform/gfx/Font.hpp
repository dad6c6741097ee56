#pragma once
#include <optional>
#include <string>

#include <velk/gfx/FontWeight.hpp>

namespace velk::gfx {

// A font value: a family (the system's or an exact installed face), a size in points, a weight and a slant.
class Font {
public:
    static constexpr double kDefaultSize = 17;

    // The system sans family at the default size.
    Font();

    static Font systemFont(double pointSize, FontWeight weight = FontWeight::regular);
    // The face with exactly this PostScript or full name ("Inter-Medium"); none when it is not installed or registered.
    static std::optional<Font> named(const std::string& faceName, double pointSize);

    // The exact face asked for; empty for a system font and once traits changed the face.
    const std::string& faceName() const { return faceName_; }
    bool isSystem() const { return system_; }
    const std::string& familyName() const { return family_; }
    double pointSize() const { return pointSize_; }
    FontWeight weight() const { return weight_; }
    bool isItalic() const { return italic_; }
    bool isBold() const { return static_cast<int>(weight_) >= static_cast<int>(FontWeight::semibold); }

    Font withSize(double pointSize) const;
    // The same family made bold (at least the bold weight) and/or italic.
    Font withTraits(bool bold, bool italic) const;

    // The face's own line height in points.
    double lineHeight() const;

    bool operator==(const Font&) const = default;

private:
    Font(std::string faceName, std::string family, double pointSize, FontWeight weight, bool italic);

    std::string faceName_;
    std::string family_;
    double pointSize_ = kDefaultSize;
    FontWeight weight_ = FontWeight::regular;
    bool italic_ = false;
    bool system_ = true;
};

}  // namespace velk::gfx
