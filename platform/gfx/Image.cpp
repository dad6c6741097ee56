/*
 * Implements Image as premultiplied 32-bit pixels in a Bitmap that copies of an Image share.
 * Bitmaps take their bytes from BitmapPool and give them back when destroyed, after dropping
 * ScaledImageCache entries keyed by the buffer address. Decoding turns PNG (libpng) or JPEG (a
 * TurboJPEG library looked up at run time) into this layout, and encoding reverses it.
 * mutableBytes copies a shared bitmap before handing out writable bytes, so other Images keep
 * their pixels.
 */
#include <velk/gfx/Image.hpp>

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include <velk/base/FileManager.hpp>
#include <velk/gfx/detail/BitmapPool.hpp>
#include <velk/gfx/detail/ScaledImageCache.hpp>
#include <velk/gfx/detail/TurboJPEGLibrary.hpp>

namespace velk::gfx {
namespace {

// Beyond this a file is treated as damaged rather than allocated.
constexpr long long kMaxPixels = 1LL << 26;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// TurboJPEG formats whose bytes, read as one native 32-bit word, put alpha (or the unused byte) on
// top and blue lowest, as the pixel code below expects.
constexpr TJPF kNativeOpaque = TJPF_BGRX;
constexpr TJPF kNativeAlpha = TJPF_BGRA;
#else
constexpr TJPF kNativeOpaque = TJPF_XRGB;
constexpr TJPF kNativeAlpha = TJPF_ARGB;
#endif

bool isPNG(std::string_view bytes) { return bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n"; }
bool isJPEG(std::string_view bytes) { return bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF"; }

// Packs alpha<<24|r<<16|g<<8|b with each colour scaled by alpha and rounded: r=200 at a=128 gives
// (25600+127)/255 = 100.
std::uint32_t premultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    auto mul = [a](std::uint8_t c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return static_cast<std::uint32_t>(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

std::uint8_t unpremultiplied(std::uint32_t channel, std::uint32_t alpha) {
    // Reverses premultiplication with rounding, capped at 255. Zero alpha gives 0 because the
    // colour is lost. Example: 100 at alpha 128 gives (25500+64)/128 = 199.
    return alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

// Destroys the TurboJPEG handle on every return path of decode and jpegData; a null handle is left
// alone.
struct TurboHandle {
    const detail::TurboJPEGLibrary& turbo;
    tjhandle handle;
    TurboHandle(const detail::TurboJPEGLibrary& library, tjhandle h) : turbo(library), handle(h) {}
    ~TurboHandle() {
        if (handle) turbo.destroy(handle);
    }
};

}  // namespace

// Rows are packed, with stride = width*4. The pool's answer on whether the bytes are already zero
// is kept in zeroedBytes.
Image::Bitmap::Bitmap(int w, int h, bool zeroed) : width(w), height(h), stride(w * 4) {
    auto buffer = detail::BitmapPool::take(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h), zeroed);
    bytes = std::move(buffer.bytes);
    zeroedBytes = buffer.zeroed;
}

Image::Bitmap::~Bitmap() {
    // Before the buffer can serve another image under the same address.
    detail::ScaledImageCache::drop(bytes.data());
    detail::BitmapPool::give(std::move(bytes), clearWhenFreed);
}

Image::Image(int pixelWidth, int pixelHeight, double scale) : Image(pixelWidth, pixelHeight, scale, true) {}

// A non-positive scale falls back to 1. An out-of-range size and a failed allocation both leave
// bitmap_ null, which is the empty image.
Image::Image(int pixelWidth, int pixelHeight, double scale, bool zeroed) : scale_(scale > 0 ? scale : 1) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxPixelDimension || pixelHeight > kMaxPixelDimension) return;
    try {
        bitmap_ = std::make_shared<Bitmap>(pixelWidth, pixelHeight, zeroed);
    } catch (const std::bad_alloc&) {
        bitmap_.reset();  // no room: the empty image, as for a size out of range
    }
}

// Passes the byte size and count to BitmapPool::reserve. Invalid sizes or counts do nothing, and
// allocation failure is ignored.
void Image::reserve(int pixelWidth, int pixelHeight, int count) {
    if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > kMaxPixelDimension || pixelHeight > kMaxPixelDimension ||
        count <= 0) {
        return;
    }
    try {
        detail::BitmapPool::reserve(static_cast<std::size_t>(pixelWidth) * 4 * static_cast<std::size_t>(pixelHeight),
                                    static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        // No room: the images are made when drawn, as without this.
    }
}

void Image::releaseKept() { detail::BitmapPool::release(); }

std::size_t Image::keptBytes() { return detail::BitmapPool::keptBytes(); }

// Gives the largest scale, not above `scale`, at which each side fits kMaxPixelDimension and the
// total fits maxPixels once sides are rounded up to whole pixels. Invalid input returns the scale
// unchanged.
double Image::scaleWithin(Size points, double scale, long long maxPixels) {
    if (!(scale > 0) || !(points.width > 0) || !(points.height > 0) || maxPixels <= 0) return scale;
    // The 1e-6 keeps a product that float error pushes just past a whole number from costing an
    // extra pixel.
    const auto side = [](double p, double s) { return std::ceil(p * s - 1e-6); };
    const auto pixels = [&](double s) { return side(points.width, s) * side(points.height, s); };
    const double dimension = kMaxPixelDimension;
    double bounded = std::min({scale, dimension / points.width, dimension / points.height});
    if (pixels(bounded) <= static_cast<double>(maxPixels)) return bounded;
    // Example, with the dimension limit not binding: 100x100 points at scale 2 and maxPixels 10000
    // gives 200x200, which is over. sqrt(10000/10000) = 1 gives 100x100, which fits, so the loop
    // is skipped.
    bounded = std::min(bounded, std::sqrt(static_cast<double>(maxPixels) / (points.width * points.height)));
    // Each side is rounded up to whole pixels, which can pass the budget by a row or a column.
    while (pixels(bounded) > static_cast<double>(maxPixels)) {
        // Each candidate makes its own side exactly one pixel shorter. The smaller one is taken,
        // so at least one side shrinks on every pass.
        bounded = std::min((side(points.width, bounded) - 1) / points.width, (side(points.height, bounded) - 1) / points.height);
    }
    return bounded;
}

// The format is told only from the leading signature bytes; any other input, or a failure at any
// step, gives none.
std::optional<Image> Image::decode(std::string_view bytes, double scale) {
    if (isPNG(bytes)) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return std::nullopt;
        // Checked before the RGBA buffer is sized, so a huge declared size is rejected without
        // allocating.
        if (static_cast<long long>(png.width) * png.height > kMaxPixels) {
            png_image_free(&png);
            return std::nullopt;
        }
        png.format = PNG_FORMAT_RGBA;
        std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
        if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
            png_image_free(&png);
            return std::nullopt;
        }
        Image image(static_cast<int>(png.width), static_cast<int>(png.height), scale);
        // Image's own per-side limit can still reject a size that passed kMaxPixels.
        if (image.isEmpty()) return std::nullopt;
        auto* out = reinterpret_cast<std::uint32_t*>(image.bitmap_->bytes.data());
        // libpng wrote tightly packed RGBA and the bitmap rows are packed, so pixels convert one
        // to one.
        for (std::size_t i = 0, n = rgba.size() / 4; i < n; ++i)
            out[i] = premultiplied(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba[4 * i + 3]);
        return image;
    }
    if (isJPEG(bytes)) {
        const detail::TurboJPEGLibrary* library = detail::TurboJPEGLibrary::shared();
        if (!library) return std::nullopt;
        TurboHandle turbo(*library, library->initDecompress());
        if (!turbo.handle) return std::nullopt;
        int width = 0, height = 0, subsampling = 0, colorspace = 0;
        auto* source = reinterpret_cast<const unsigned char*>(bytes.data());
        if (library->decompressHeader(turbo.handle, source, bytes.size(), &width, &height, &subsampling, &colorspace) != 0)
            return std::nullopt;
        if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) return std::nullopt;
        Image image(width, height, scale);
        if (image.isEmpty()) return std::nullopt;
        // Decodes straight into the bitmap in a native-order alpha format. JPEG has no alpha, so
        // the top byte comes out opaque.
        if (library->decompress(turbo.handle, source, bytes.size(), image.bitmap_->bytes.data(), width, image.bitmap_->stride,
                          height, kNativeAlpha, 0) != 0)
            return std::nullopt;
        return image;
    }
    return std::nullopt;
}

std::optional<Image> Image::contentsOfFile(const std::string& path, double scale) {
    auto bytes = base::FileManager::defaultManager().contents(path);
    if (!bytes) return std::nullopt;
    return decode(*bytes, scale);
}

std::optional<base::Data> Image::pngData() const {
    if (isEmpty()) return std::nullopt;
    // Converts into a temporary straight-RGBA buffer, because PNG stores unpremultiplied channels.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(bitmap_->width) * static_cast<std::size_t>(bitmap_->height) * 4);
    std::uint8_t* out = rgba.data();
    for (int y = 0; y < bitmap_->height; ++y) {
        const std::uint8_t* row = bitmap_->bytes.data() + static_cast<std::size_t>(y) * bitmap_->stride;
        for (int x = 0; x < bitmap_->width; ++x, out += 4) {
            std::uint32_t p;
            std::memcpy(&p, row + static_cast<std::size_t>(x) * 4, 4);
            const std::uint32_t a = p >> 24;
            out[3] = static_cast<std::uint8_t>(a);
            if (a == 0xFF) {  // most of a window: no division
                out[0] = static_cast<std::uint8_t>(p >> 16);
                out[1] = static_cast<std::uint8_t>(p >> 8);
                out[2] = static_cast<std::uint8_t>(p);
                continue;
            }
            out[0] = unpremultiplied(p >> 16 & 0xFF, a);
            out[1] = unpremultiplied(p >> 8 & 0xFF, a);
            out[2] = unpremultiplied(p & 0xFF, a);
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(bitmap_->width);
    png.height = static_cast<png_uint_32>(bitmap_->height);
    png.format = PNG_FORMAT_RGBA;
    png.flags = PNG_IMAGE_FLAG_FAST;  // snapshots are saved often; size matters less than time
    png_alloc_size_t size = 0;
    // The first write, with a null buffer, only reports the needed size; the second fills a buffer
    // of that size.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    base::Data data(size, '\0');
    if (!png_image_write_to_memory(&png, data.data(), &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    data.resize(size);
    return data;
}

std::optional<base::Data> Image::jpegData(double quality) const {
    if (isEmpty()) return std::nullopt;
    const detail::TurboJPEGLibrary* library = detail::TurboJPEGLibrary::shared();
    if (!library) return std::nullopt;
    TurboHandle turbo(*library, library->initCompress());
    if (!turbo.handle) return std::nullopt;
    // Quality in 0...1 becomes a percent clamped to 1...100; 0.85 gives 85.
    int percent = static_cast<int>(std::clamp(std::lround(quality * 100), 1L, 100L));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Premultiplied channels with alpha dropped: transparent areas come out as over black.
    if (library->compress(turbo.handle, bitmap_->bytes.data(), bitmap_->width, bitmap_->stride, bitmap_->height, kNativeOpaque,
                    &buffer, &size, TJSAMP_420, percent, 0) != 0) {
        // The output buffer is freed on failure as well as on success.
        library->free(buffer);
        return std::nullopt;
    }
    base::Data data(reinterpret_cast<const char*>(buffer), size);
    library->free(buffer);
    return data;
}

Image Image::tinted(const Color& color) const {
    if (isEmpty()) return *this;
    // Same pixel size and scale; only each source pixel's alpha is used.
    Image result(bitmap_->width, bitmap_->height, scale_);
    auto channel = [](double v) { return std::clamp(v, 0.0, 1.0); };
    double alpha = channel(color.alpha);
    double r = channel(color.red) * alpha, g = channel(color.green) * alpha, b = channel(color.blue) * alpha;
    // Source-in: the colour, covered as much as the image covers a pixel. A pixel's coverage is one of 256 levels,
    // so each tinted pixel is worked out once, not per pixel.
    std::array<std::uint32_t, 256> byCoverage;
    for (std::uint32_t covered = 0; covered < byCoverage.size(); ++covered) {
        const double coverage = static_cast<double>(covered) / 255;
        // Example: red at alpha 0.5 gives r = 0.5. A source alpha of 255 maps to 0x80800000 (alpha
        // 128, red 128), and a source alpha of 0 maps to 0.
        auto level = [coverage](double c) { return static_cast<std::uint32_t>(std::lround(c * coverage * 255)); };
        byCoverage[covered] = level(alpha) << 24 | level(r) << 16 | level(g) << 8 | level(b);
    }
    for (int y = 0; y < bitmap_->height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * bitmap_->stride;
        const std::uint8_t* in = bitmap_->bytes.data() + row;
        auto* out = reinterpret_cast<std::uint32_t*>(result.bitmap_->bytes.data() + row);
        for (int x = 0; x < bitmap_->width; ++x) {
            std::uint32_t pixel;
            std::memcpy(&pixel, in + static_cast<std::size_t>(x) * 4, 4);
            // Only the top byte, the source alpha, is read; the colour channels are ignored.
            out[x] = byCoverage[pixel >> 24];
        }
    }
    return result;
}

int Image::pixelWidth() const { return bitmap_ ? bitmap_->width : 0; }
int Image::pixelHeight() const { return bitmap_ ? bitmap_->height : 0; }
// Points are pixels divided by scale: 200 pixels at scale 2 is 100 points. The empty image gives
// zero.
Size Image::size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
int Image::stride() const { return bitmap_ ? bitmap_->stride : 0; }
const std::uint8_t* Image::bytes() const { return bitmap_ ? bitmap_->bytes.data() : nullptr; }

std::uint8_t* Image::mutableBytes() {
    if (!bitmap_) return nullptr;
    // Copy-on-write: another Image sharing the bitmap keeps the old pixels. The unzeroed copy is
    // overwritten entirely by std::copy.
    if (bitmap_.use_count() > 1) {
        auto own = std::make_shared<Bitmap>(bitmap_->width, bitmap_->height, false);
        std::copy(bitmap_->bytes.begin(), bitmap_->bytes.end(), own->bytes.begin());
        bitmap_ = std::move(own);
    } else {
        detail::ScaledImageCache::drop(bitmap_->bytes.data());  // written in place: its scaled copies go stale
    }
    return bitmap_->bytes.data();
}

std::uint32_t Image::pixel(int x, int y) const {
    // Out-of-range coordinates and the empty image read as 0, a transparent pixel.
    if (!bitmap_ || x < 0 || y < 0 || x >= bitmap_->width || y >= bitmap_->height) return 0;
    std::uint32_t value;
    std::memcpy(&value, bitmap_->bytes.data() + static_cast<std::size_t>(y) * bitmap_->stride + static_cast<std::size_t>(x) * 4, 4);
    return value;
}

Color Image::colorAt(int x, int y) const {
    // Returns the straight colour in 0...1; a fully transparent pixel gives transparent black.
    std::uint32_t p = pixel(x, y), a = p >> 24;
    return {unpremultiplied(p >> 16 & 0xFF, a) / 255.0, unpremultiplied(p >> 8 & 0xFF, a) / 255.0,
            unpremultiplied(p & 0xFF, a) / 255.0, a / 255.0};
}

}  // namespace velk::gfx
