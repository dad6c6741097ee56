// Renders a phone-sized window of about 100 views at scale 1 and 3 and encodes the scale-3 snapshot as JPEG 80.
// Targets: scale 1 within one display refresh (16 ms); render plus JPEG at scale 3 under 60 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include <velk/gfx/Canvas.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Window.hpp>

using namespace velk;

namespace {

constexpr int kRuns = 15;

double medianMilliseconds(const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

gfx::Image icon() {
    gfx::Canvas canvas({24, 24}, 3);
    canvas.fill(gfx::Path::ellipse({2, 2, 20, 20}), gfx::Color::systemBlue());
    return canvas.finish();
}

std::shared_ptr<ui::Window> buildWindow() {
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setBackgroundColor(gfx::Color::white(0.96));
    gfx::Image image = icon();
    // 14 cards of an icon, a title, a subtitle and a button (with its label and image view): 7 views each.
    for (int row = 0; row < 14; ++row) {
        auto card = std::make_shared<ui::View>(gfx::Rect{12, 12.0 + row * 58, 366, 50});
        card->setBackgroundColor(gfx::Color::whiteColor());
        card->layer().cornerRadius = 8;
        card->layer().borderWidth = 1;
        card->layer().borderColor = gfx::Color::white(0.8);
        auto iconView = std::make_shared<ui::ImageView>(image);
        iconView->setFrame({8, 7, 24, 24});
        auto title = std::make_shared<ui::Label>(gfx::Rect{40, 3, 200, 18});
        title->setText("Report a bug " + std::to_string(row));
        title->setFont(gfx::Font::systemFont(15, gfx::FontWeight::semibold));
        auto subtitle = std::make_shared<ui::Label>(gfx::Rect{40, 20, 200, 15});
        subtitle->setText("Tell us what went wrong");
        subtitle->setFont(gfx::Font::systemFont(12));
        subtitle->setTextColor(gfx::Color::gray());
        auto button = std::make_shared<ui::Button>(gfx::Rect{280, 6, 78, 26});
        button->setTitle("Open");
        button->setBackgroundColor(gfx::Color::systemBlue());
        button->layer().cornerRadius = 13;
        for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{iconView, title, subtitle, button}) card->addSubview(v);
        window->addSubview(card);
    }
    window->layoutIfNeeded();
    return window;
}

int countViews(const ui::View& v) {
    int n = 1;
    for (const auto& s : v.subviews()) n += countViews(*s);
    return n;
}

}  // namespace

int main() {
    auto window = buildWindow();
    window->snapshot(1);  // fonts and glyph caches warm up once
    double scale1 = medianMilliseconds([&] { window->snapshot(1); });
    double scale3 = medianMilliseconds([&] { window->snapshot(3); });
    gfx::Image picture = window->snapshot(3);
    double jpeg = medianMilliseconds([&] { picture.jpegData(0.8); });
    std::printf("views: %d\n", countViews(*window));
    std::printf("render scale 1: %.2f ms (target 16 ms)\n", scale1);
    std::printf("render scale 3: %.2f ms\n", scale3);
    std::printf("jpeg 80 of the scale-3 snapshot: %.2f ms\n", jpeg);
    std::printf("snapshot scale 3 (render + jpeg): %.2f ms (target 60 ms)\n", scale3 + jpeg);
    return 0;
}
