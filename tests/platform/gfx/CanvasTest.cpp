#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include <velk/gfx/Canvas.hpp>
#include "platform/gfx/SolidImage.hpp"

using velk::gfx::AttributedString;
using velk::gfx::Canvas;
using velk::gfx::Color;
using velk::gfx::ContentMode;
using velk::gfx::CornerRadii;
using velk::gfx::Image;
using velk::gfx::Path;
using velk::gfx::Point;
using velk::gfx::Rect;
using velk::gfx::Size;
using velk::testing::solidImage;

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;

// The pixel under a point (in points) of a canvas image.
std::uint32_t at(const Image& image, double x, double y) {
    return image.pixel(static_cast<int>(x * image.scale()), static_cast<int>(y * image.scale()));
}

// Black at half strength over white, give or take rounding.
bool isMidGray(std::uint32_t word) {
    return word == 0xFF7F7F7F || word == 0xFF808080;
}

// An opaque fill of the top half of the 600 x 600 canvas, through a clip.
void topHalf(Canvas& c) {
    c.save();
    c.clipToRect({0, 0, 600, 300});
    c.fillRect({0, 0, 600, 600}, Color::rgba(0, 0, 1));
    c.restore();
}

Canvas whiteCanvas(double scale = 2) {
    Canvas canvas(Size{100, 100}, scale);
    canvas.fillRect({0, 0, 100, 100}, Color::whiteColor());
    return canvas;
}

}  // namespace

TEST(CanvasTest, SizeAndScaleMakeThePixels) {
    Canvas canvas(Size{39, 84.5}, 3);
    EXPECT_EQ(canvas.size(), (Size{39, 84.5}));
    Image image = canvas.finish();
    EXPECT_EQ(image.pixelWidth(), 117);
    EXPECT_EQ(image.pixelHeight(), 254);  // 253.5 pixels round up
    EXPECT_EQ(image.scale(), 3);
}

TEST(CanvasTest, RoundedRectClipsItsCornersOnly) {
    Canvas canvas = whiteCanvas();
    canvas.fill(Path::roundedRect({10, 10, 80, 80}, 20), Color::rgba(1, 0, 0));
    canvas.fill(Path::roundedRect({10, 10, 30, 30}, CornerRadii{0, 0, 0, 15}), Color::rgba(0, 0, 1));
    Image image = canvas.finish();
    EXPECT_EQ(at(image, 12, 88), kWhite);  // bottom-left corner of the big one is cut
    EXPECT_EQ(at(image, 88, 12), kWhite);
    EXPECT_EQ(at(image, 88, 88), kWhite);
    EXPECT_EQ(at(image, 50, 50), kRed);
    EXPECT_EQ(at(image, 11, 50), kRed);   // straight edges reach the rectangle
    EXPECT_EQ(at(image, 50, 89), kRed);
    // Per-corner radii: only the small one's bottom-left is round.
    EXPECT_EQ(at(image, 10.5, 10.5), kBlue);
    EXPECT_EQ(at(image, 39.5, 10.5), kBlue);
    EXPECT_EQ(at(image, 39.5, 39.5), kBlue);
    EXPECT_EQ(at(image, 11, 39), kRed);   // the red one shows through the blue's round corner
}

TEST(CanvasTest, RotationTurnsClockwiseOnScreen) {
    Canvas canvas = whiteCanvas();
    canvas.save();
    canvas.translate(50, 50);
    canvas.rotate(std::numbers::pi / 4);
    canvas.fillRect({-10, -40, 20, 80}, Color::rgba(0, 0, 1));
    canvas.restore();
    canvas.fillRect({0, 0, 4, 4}, Color::rgba(1, 0, 0));  // restore undid the transform
    Image image = canvas.finish();
    EXPECT_EQ(at(image, 50, 50), kBlue);
    EXPECT_EQ(at(image, 72, 28), kBlue);   // the bar's top went right
    EXPECT_EQ(at(image, 28, 72), kBlue);
    EXPECT_EQ(at(image, 28, 28), kWhite);
    EXPECT_EQ(at(image, 50, 15), kWhite);  // where the unrotated bar would be
    EXPECT_EQ(at(image, 2, 2), kRed);
}

TEST(CanvasTest, ClipAlphaAndTransparencyLayers) {
    Canvas canvas = whiteCanvas(1);
    canvas.save();
    canvas.clip(Path::ellipse({0, 0, 40, 40}));
    canvas.fillRect({0, 0, 100, 100}, Color::rgba(1, 0, 0));
    canvas.restore();

    canvas.save();
    canvas.setAlpha(0.5);
    canvas.fillRect({50, 0, 20, 20}, Color::rgba(0, 0, 0));
    canvas.restore();
    EXPECT_EQ(canvas.alpha(), 1);

    // Two overlapping fills in a half-transparent layer blend as one.
    canvas.setAlpha(0.5);
    canvas.beginTransparencyLayer();
    canvas.fillRect({0, 50, 30, 30}, Color::rgba(0, 0, 0));
    canvas.fillRect({10, 60, 30, 30}, Color::rgba(0, 0, 0));
    canvas.endTransparencyLayer();
    canvas.setAlpha(1);

    Image image = canvas.finish();
    EXPECT_EQ(at(image, 20, 20), kRed);
    EXPECT_EQ(at(image, 2, 2), kWhite);   // outside the ellipse
    EXPECT_TRUE(isMidGray(at(image, 60, 10)));
    EXPECT_EQ(at(image, 20, 70), at(image, 5, 55));
    EXPECT_TRUE(isMidGray(at(image, 20, 70)));
}

TEST(CanvasTest, SingularTransformHidesDrawingUntilRestore) {
    Canvas canvas = whiteCanvas(1);
    canvas.save();
    canvas.scaleBy(0, 1);
    canvas.fillRect({0, 0, 100, 100}, Color::rgba(1, 0, 0));
    canvas.restore();
    canvas.fillRect({0, 0, 10, 10}, Color::rgba(0, 0, 1));
    Image image = canvas.finish();
    EXPECT_EQ(at(image, 50, 50), kWhite);
    EXPECT_EQ(at(image, 5, 5), kBlue);
}

TEST(CanvasTest, ImagesFollowTheContentMode) {
    Image wide = solidImage(20, 10, kRed);
    struct Case {
        ContentMode mode;
        Point probe;
        std::uint32_t expected;
    } cases[] = {
        {ContentMode::scaleAspectFit, {20, 5}, kClear},    // letterbox above
        {ContentMode::scaleAspectFit, {20, 20}, kRed},
        {ContentMode::scaleAspectFill, {20, 5}, kRed},     // fills the height
        {ContentMode::scaleAspectFill, {45, 20}, kClear},  // but stays inside the rectangle
        {ContentMode::scaleToFill, {39, 39}, kRed},
        {ContentMode::center, {20, 20}, kRed},
        {ContentMode::center, {5, 20}, kClear},
        {ContentMode::topLeft, {2, 2}, kRed},
        {ContentMode::topLeft, {2, 12}, kClear},
        {ContentMode::bottomRight, {38, 38}, kRed},
    };
    for (const auto& c : cases) {
        Canvas canvas(Size{60, 60}, 1);
        canvas.drawImage(wide, {0, 0, 40, 40}, c.mode);
        EXPECT_EQ(at(canvas.image(), c.probe.x, c.probe.y), c.expected)
            << "mode " << int(c.mode) << " at " << c.probe.x << "," << c.probe.y;
    }
}

TEST(CanvasTest, TextIsDrawnInsideItsRectangle) {
    velk::gfx::TextAttributes look;
    look.color = Color::black();
    AttributedString text("Several words that wrap over more than one line", look);
    Canvas canvas(Size{200, 200}, 2);
    Rect rect{20, 30, 90, 100};
    canvas.drawText(text, rect);
    Image image = canvas.finish();
    int inked = 0;
    bool outside = false;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if ((image.pixel(x, y) >> 24) == 0) continue;
            ++inked;
            Point p{x / 2.0, y / 2.0};
            if (!rect.insetBy(-1, -1).contains(p)) outside = true;
        }
    }
    EXPECT_GT(inked, 200);
    EXPECT_FALSE(outside);
    double height = text.boundingSize(90).height;
    EXPECT_GT(height, 2 * look.font.lineHeight() - 1);
}

TEST(CanvasTest, EmojiDrawInColourFromAnInstalledFontNotAsMissingGlyphBoxes) {
    // Black text: a missing-glyph box is drawn in the text colour, an emoji face in its own colours.
    velk::gfx::TextAttributes look;
    look.color = Color::black();
    look.font = velk::gfx::Font::systemFont(40);
    for (const char* emoji : {"\U0001F44D", "\U0001F600", "\u2764\uFE0F", "\U0001F1EB\U0001F1F7"}) {
        Canvas canvas(Size{80, 80}, 1);
        canvas.drawText(AttributedString(emoji, look), {0, 0, 80, 80});
        Image image = canvas.finish();
        int coloured = 0;
        for (int y = 0; y < image.pixelHeight(); ++y) {
            for (int x = 0; x < image.pixelWidth(); ++x) {
                Color c = image.colorAt(x, y);
                if (c.alpha > 0.5 && std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) > 0.3) ++coloured;
            }
        }
        EXPECT_GT(coloured, 100) << emoji;
    }
}

TEST(CanvasTest, DrawingOverAnImageLeavesTheImageAlone) {
    Image base = solidImage(10, 10, kBlue);
    Canvas canvas(base);
    canvas.fillRect({0, 0, 5, 10}, Color::rgba(1, 0, 0));
    Image snapshot = canvas.image();
    canvas.fillRect({5, 0, 5, 10}, Color::rgba(1, 0, 0));
    EXPECT_EQ(base.pixel(1, 1), kBlue);
    EXPECT_EQ(snapshot.pixel(1, 1), kRed);
    EXPECT_EQ(snapshot.pixel(8, 1), kBlue);
    EXPECT_EQ(canvas.finish().pixel(8, 1), kRed);
}

TEST(CanvasTest, TextLayoutIsTheSameAtEveryScale) {
    // Measured once, drawn at any scale: a label sized at 1x must not wrap or truncate at 3x.
    velk::gfx::TextAttributes look;
    look.font = velk::gfx::Font::systemFont(15);
    AttributedString text("Measured once, drawn at every pixel scale without drift", look);
    auto rightmostInk = [&](double scale) {
        Canvas canvas(Size{500, 40}, scale);
        canvas.drawText(text, {0, 0, 500, 40});
        Image image = canvas.finish();
        int last = -1;
        for (int y = 0; y < image.pixelHeight(); ++y)
            for (int x = 0; x < image.pixelWidth(); ++x)
                if ((image.pixel(x, y) >> 24) > 64) last = std::max(last, x);
        return (last + 1) / scale;
    };
    double width = text.size().width;
    for (double scale : {1.0, 2.0, 3.0}) EXPECT_NEAR(rightmostInk(scale), width, 1.0) << "scale " << scale;
}

TEST(CanvasTest, AFreshCanvasShowsNothingOfTheBitmapsBeforeIt) {
    // Large enough that freed pixels are handed to the next canvas of the size; they were red.
    const Size size{600, 600};
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
    } cases[] = {
        {"nothing drawn", [](Canvas&) {}},
        {"a fill of part", [](Canvas& c) { c.fillRect({0, 0, 10, 10}, Color::rgba(0, 0, 1)); }},
        {"a see-through fill of all", [](Canvas& c) { c.fillRect({0, 0, 600, 600}, Color::rgba(0, 0, 1, 0.5)); }},
        {"a clipped fill of all",
         [](Canvas& c) {
             c.clipToRect({0, 0, 10, 10});
             c.fillRect({0, 0, 600, 600}, Color::rgba(0, 0, 1));
         }},
        {"a stroke", [](Canvas& c) { c.stroke(Path::rect({0, 0, 10, 10}), Color::black(), 1); }},
        {"an opaque fill of all", [](Canvas& c) { c.fillRect({-1, -1, 602, 602}, Color::rgba(0, 0, 1)); }},
        // An opaque fill of the clip's top half leaves the rest waiting; what comes after must not show it.
        {"a band, then a fill of part of the rest",
         [](Canvas& c) {
             topHalf(c);
             c.fillRect({0, 450, 600, 150}, Color::rgba(0, 0, 1));
         }},
        {"a band, then a fill on a part of a pixel",
         [](Canvas& c) {
             topHalf(c);
             c.fillRect({0, 300.5, 600, 299.5}, Color::rgba(0, 0, 1));
         }},
        {"a band, then text", [](Canvas& c) { topHalf(c); c.drawText(AttributedString("Hello"), {10, 400, 200, 40}); }},
        // One in the middle leaves the strips above, below and beside it waiting.
        {"a box in the middle, then text over all",
         [](Canvas& c) {
             c.fillRect({100, 200, 400, 200}, Color::rgba(0, 0, 1));
             c.drawText(AttributedString("Hello"), {0, 0, 600, 600});
         }},
        {"a box in the middle, then a see-through fill of all",
         [](Canvas& c) {
             c.fillRect({100, 200, 400, 200}, Color::rgba(0, 0, 1));
             c.fillRect({0, 0, 600, 600}, Color::rgba(0, 0, 1, 0.5));
         }},
        {"a band, then a transparency layer",
         [](Canvas& c) {
             topHalf(c);
             c.setAlpha(0.5);
             c.beginTransparencyLayer();
             c.fillRect({0, 0, 600, 600}, Color::rgba(0, 0, 1));
             c.endTransparencyLayer();
         }},
    };
    const Point probes[] = {{300, 300}, {599, 599}, {0, 599}, {300, 350}, {590, 320},
                            {300, 10},  {50, 300},  {550, 300}, {300, 450}};
    // A picture that leaves pixels clear gives its bitmap back to be cleared meanwhile: the next canvas, made at
    // once, takes it whole, half cleared or not yet.
    for (const double redHeight : {600.0, 250.0}) {
        for (const auto& c : cases) {
            {
                Canvas before(size, 1);
                before.fillRect({0, 0, 600, redHeight}, Color::rgba(1, 0, 0));
                before.finish();
            }
            Canvas canvas(size, 1);
            c.draw(canvas);
            Image image = canvas.finish();
            for (Point probe : probes) {
                EXPECT_EQ(at(image, probe.x, probe.y) >> 16 & 0xFF, 0u)
                    << c.name << " at " << probe.x << "," << probe.y << " after red " << redHeight << " high";
            }
        }
    }
    // A recycled video frame, still red, drawn into straight.
    for (const auto& c : cases) {
        std::vector<std::uint32_t> frame(600 * 600, kRed);
        {
            Canvas canvas(reinterpret_cast<std::uint8_t*>(frame.data()), 600, 600, 600 * 4, 1);
            c.draw(canvas);
        }
        for (Point probe : probes) {
            EXPECT_EQ(frame[static_cast<std::size_t>(probe.y) * 600 + static_cast<std::size_t>(probe.x)] >> 16 & 0xFF, 0u)
                << c.name << " at " << probe.x << "," << probe.y << " in a recycled frame";
        }
    }
}

// A long text of which a box shows a few lines: only those are drawn, and the pixels are those of the whole
// text drawn and cut to the box, whichever part of it shows.
TEST(CanvasTest, ALongTextDrawsOnlyTheLinesTheClipShowsWithTheSamePixels) {
    std::string words;
    for (int i = 0; i < 80; ++i) words += "line " + std::to_string(i) + " of the comment, ";
    velk::gfx::TextAttributes attributes;
    attributes.underline = true;  // drawn line by line as the glyphs are
    const AttributedString text(words, attributes);
    const double height = text.boundingSize(100).height;
    ASSERT_GT(height, 1000);
    Canvas whole(Size{100, height}, 3);
    whole.drawText(text, {0, 0, 100, height});
    const Image reference = whole.finish();
    const std::size_t allLines = whole.operationCount();

    struct Case {
        const char* name;
        double top;        // where the box shows the text from
        bool clipByPath;   // a clip on a taller canvas instead of the canvas's own edge
    };
    for (const Case& c : {Case{"top", 0, false}, Case{"middle", 500, false}, Case{"clipped middle", 700, true}}) {
        SCOPED_TRACE(c.name);
        Canvas box(Size{100, c.clipByPath ? 200.0 : 60.0}, 3);
        if (c.clipByPath) box.clipToRect({0, 20, 100, 60});
        box.drawText(text, {0, (c.clipByPath ? 20 : 0) - c.top, 100, height});
        EXPECT_LE(box.operationCount(), 6u);
        EXPECT_GT(allLines, 20 * box.operationCount());
        const Image shown = box.finish();
        const int from = c.clipByPath ? 60 : 0, rows = 180;
        int differing = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < shown.pixelWidth(); ++x)
                differing += shown.pixel(x, from + y) != reference.pixel(x, static_cast<int>(c.top * 3) + y);
        EXPECT_EQ(differing, 0);
    }
}

// A rounded clip set as such clips only what reaches its corners to the curve: every drawing, near the corners
// or not, nested, shifted off the pixel grid or turned, gives the pixels of the same clip set as a path.
TEST(CanvasTest, ARoundedClipGivesThePixelsOfTheSamePathClip) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    velk::gfx::TextAttributes attributes;
    attributes.underline = true;
    const AttributedString text(words, attributes);
    const Image picture = solidImage(20, 20, 0xFF008000);
    const auto scene = [&](Canvas& c, const std::function<void(const Rect&, const CornerRadii&)>& clip) {
        c.fillRect({0, 0, 200, 200}, Color::whiteColor());
        clip({20, 20, 160, 160}, CornerRadii{24, 8, 0, 40});
        c.fill(Path::rect({0, 0, 200, 200}), Color::rgba(1, 0, 0, 0.5));   // over every corner
        c.fill(Path::rect({60, 60, 80, 80}), Color::rgba(0, 0, 1));        // clear of them
        c.stroke(Path::rect({22, 22, 156, 156}), Color::black(), 3);
        c.drawImage(picture, {170, 100, 20, 20});
        c.drawText(text, {21, 10, 170, 400});
        c.save();
        clip({100, 100, 90, 90}, CornerRadii::all(30));                       // inside the first, over its corner
        c.fillRect({90, 90, 110, 110}, Color::rgba(0, 1, 0, 0.7));
        c.restore();
        c.fillRect({150, 20, 40, 10}, Color::rgba(0, 0, 0, 0.3));
    };
    struct Case {
        const char* name;
        std::function<void(Canvas&)> place;
    };
    for (const Case& k : {Case{"on the grid", [](Canvas&) {}},
                          Case{"off the grid", [](Canvas& c) { c.translate(0.37, 0.71); }},
                          Case{"turned", [](Canvas& c) { c.rotate(0.1); }}}) {
        SCOPED_TRACE(k.name);
        Canvas byPath(Size{200, 200}, 3), byCorners(Size{200, 200}, 3);
        k.place(byPath);
        k.place(byCorners);
        scene(byPath, [&](const Rect& r, const CornerRadii& radii) { byPath.clip(Path::roundedRect(r, radii)); });
        scene(byCorners, [&](const Rect& r, const CornerRadii& radii) { byCorners.clipToRoundedRect(r, radii); });
        const Image expected = byPath.finish(), drawn = byCorners.finish();
        int worst = 0;
        for (int y = 0; y < expected.pixelHeight(); ++y)
            for (int x = 0; x < expected.pixelWidth(); ++x)
                for (int shift : {0, 8, 16, 24})
                    worst = std::max(worst, std::abs(static_cast<int>(expected.pixel(x, y) >> shift & 0xFF) -
                                                     static_cast<int>(drawn.pixel(x, y) >> shift & 0xFF)));
        // Through a clip's mask cairo rounds anti-aliased edges a few levels apart; a pixel drawn or left out
        // wrongly is off by far more.
        EXPECT_LE(worst, 16);
    }
}
