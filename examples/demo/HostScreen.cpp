/*
 * Builds the host application's own notes screen once its view has loaded. It sets a pale
 * background, adds a title and a subtitle label, then stacks four rounded white rows, each with a
 * title and a detail label. Every frame is worked out once, at load, from the root view's width
 * and the two constants. The local label helper sets up each Label.
 */
#include "HostScreen.hpp"

#include <string>
#include <vector>

#include <velk/gfx/Font.hpp>
#include <velk/ui/Label.hpp>

namespace {

using velk::gfx::Color;
using velk::gfx::Font;
using velk::gfx::FontWeight;
using velk::gfx::Rect;
using velk::ui::Label;
using velk::ui::View;

constexpr double kMargin = 24;
constexpr double kRowHeight = 64;

// Builds a Label at the given frame and sets its text, font and text colour before handing it back
// for addSubview.
std::shared_ptr<Label> label(const std::string& text, const Font& font, const Color& color, const Rect& frame) {
    auto view = std::make_shared<Label>(frame);
    view->setText(text);
    view->setFont(font);
    view->setTextColor(color);
    return view;
}

}  // namespace

void HostScreen::viewDidLoad() {
    auto root = view();
    const double width = root->bounds().width();
    root->setBackgroundColor(Color::rgba(0.97, 0.97, 0.96));
    root->addSubview(label("Notes", Font::systemFont(34, FontWeight::bold), Color::rgba(0.1, 0.1, 0.12),
                           {kMargin, 70, width - 2 * kMargin, 44}));
    root->addSubview(label("4 notes, synced just now", Font::systemFont(15), Color::rgba(0.45, 0.45, 0.5),
                           {kMargin, 116, width - 2 * kMargin, 20}));
    const std::vector<std::pair<std::string, std::string>> rows{
        {"Groceries", "Oat milk, lemons, basil, coffee beans"},
        {"Trip to Lisbon", "Book the tram tour and the fado evening"},
        {"Team retro", "What went well, what to try next sprint"},
        {"Reading list", "Three essays on small software"},
    };
    double y = 160;
    for (const auto& [title, detail] : rows) {
        // Each row is inset 16 points from both sides and is 56 points tall. That leaves an
        // 8-point gap before the next row, which starts 64 points lower. On a 390-point-wide root,
        // the rows are 358 points wide at y 160, 224, 288 and 352. Their labels are 326 points
        // wide.
        auto row = std::make_shared<View>(Rect{kMargin - 8, y, width - 2 * (kMargin - 8), kRowHeight - 8});
        row->setBackgroundColor(Color::whiteColor());
        row->layer().cornerRadius = 12;
        row->addSubview(label(title, Font::systemFont(17, FontWeight::semibold), Color::rgba(0.1, 0.1, 0.12),
                              {16, 8, row->bounds().width() - 32, 22}));
        row->addSubview(label(detail, Font::systemFont(14), Color::rgba(0.45, 0.45, 0.5),
                              {16, 30, row->bounds().width() - 32, 18}));
        root->addSubview(row);
        y += kRowHeight;
    }
}
