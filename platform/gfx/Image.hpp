#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Data.hpp>
#include <velk/base/Export.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/Geometry.hpp>

namespace velk::gfx {

// A bitmap with a point scale. Pixels are cairo's ARGB32: one native-endian 32-bit word per pixel,
// 0xAARRGGBB, premultiplied by alpha, rows `stride()` bytes apart. Copies share pixels until written.
class VELK_EXPORT Image {
public:
    // The largest width or height in pixels (what the drawing library takes).
    static constexpr int kMaxPixelDimension = 32767;
    // The most pixels a picture of a window or view gets (16 MiB, a 2048-pixel square; a phone's window at scale 3
    // has 3 million): a huge window is drawn at a lower scale rather than taking gigabytes and seconds.
    static constexpr long long kMaxPicturePixels = 1LL << 22;

    // The empty image (no bitmap behind it).
    Image() = default;
    // A transparent bitmap of that many pixels; the empty image for a side beyond kMaxPixelDimension or memory
    // that cannot be had.
    Image(int pixelWidth, int pixelHeight, double scale = 1);

    // Readies `count` bitmaps of that many pixels for images made later, so that the memory's first-touch cost is
    // paid by the caller (a queue ahead of a frame) and not by whoever draws them; until releaseKept(), the bitmaps
    // of freed images are kept for later ones too (before, and after it, one only). Thread-safe.
    static void reserve(int pixelWidth, int pixelHeight, int count);
    // Lets go of the bitmaps kept for images made later (reserved, or left by freed images), all but the newest, and
    // hands the freed memory back to the system: for when the screens that drew large pictures have closed.
    // Thread-safe.
    static void releaseKept();
    // The bytes of the bitmaps kept so. Thread-safe.
    static std::size_t keptBytes();

    // `scale`, lowered where needed so that a picture of `points` has at most `maxPixels` pixels and no side beyond
    // kMaxPixelDimension; unchanged for anything smaller.
    static double scaleWithin(Size points, double scale, long long maxPixels = kMaxPicturePixels);

    // PNG or JPEG bytes; none for anything else or a damaged file.
    static std::optional<Image> decode(std::string_view bytes, double scale = 1);
    static std::optional<Image> contentsOfFile(const std::string& path, double scale = 1);

    std::optional<base::Data> pngData() const;
    // quality in 0...1 (0.8 -> 80); transparent pixels come out as if over black. None for the empty image.
    std::optional<base::Data> jpegData(double quality) const;

    // Every visible pixel takes `color`, keeping its transparency (source-in fill). The empty image comes back unchanged.
    Image tinted(const Color& color) const;

    bool isEmpty() const { return !bitmap_; }
    int pixelWidth() const;
    int pixelHeight() const;
    double scale() const { return scale_; }
    // Size in points: pixels / scale.
    Size size() const;

    int stride() const;
    const std::uint8_t* bytes() const;
    // Detaches from other copies first.
    std::uint8_t* mutableBytes();

    // The premultiplied word at a pixel (0 outside the bitmap).
    std::uint32_t pixel(int x, int y) const;
    // The pixel unpremultiplied, in steps of 1/255.
    Color colorAt(int x, int y) const;

private:
    friend class Canvas;  // paints over every pixel itself when it can, so takes a bitmap not yet cleared
    Image(int pixelWidth, int pixelHeight, double scale, bool zeroed);

    struct Bitmap {
        int width = 0, height = 0, stride = 0;  // stride <= 4 * kMaxPixelDimension
        std::vector<std::uint8_t> bytes;
        std::size_t zeroedBytes = 0;  // leading bytes known to be zero when made
        bool clearWhenFreed = false;  // the picture drawn in it was largely left clear: the next one likely too
        Bitmap(int width, int height, bool zeroed);
        ~Bitmap();  // hands large buffers back for reuse
    };

    std::shared_ptr<Bitmap> bitmap_;
    double scale_ = 1;
};

}  // namespace velk::gfx
