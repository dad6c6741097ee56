// Layout of a form-like tree (rows of a title, a field and a hint) at 50, 200 and 800 views, with the
// allocator's defaults as a host has them, in a window the form fits (so no constraint is ever broken): from
// scratch, and after one constant changes. No other program lays out these views, so the peer column holds
// the goal: a full layout within 20 us a view (800 views inside one 16 ms display refresh) and a re-layout
// within 4 us a view.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk/base/Console.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>
#include "support/BenchTable.hpp"

using namespace velk;
using bench::BenchTable;
using ui::LayoutConstraint;

namespace {

constexpr int kViewCounts[] = {50, 200, 800};
// Both goals are per view and are multiplied by the views the form really holds. With 800 asked,
// that is 798 views, so a full layout's goal is 15960 us.
constexpr double kFullMicrosecondsPerView = 20;
constexpr double kChangeMicrosecondsPerView = 4;
// Each row's height: 8 above the first, title 18, 6, field 44, 4, hint 14, 12 below.
constexpr double kRowHeight = 18 + 6 + 44 + 4 + 14 + 12;

// Stands for a label: a fixed content size.
class TextLike : public ui::View {
public:
    // Turning off autoresizing-mask translation leaves the constraints in Form as the only thing
    // that places this view.
    explicit TextLike(gfx::Size size) : size_(size) { setTranslatesAutoresizingMaskIntoConstraints(false); }
    gfx::Size intrinsicContentSize() const override { return size_; }

private:
    gfx::Size size_;
};

// A plain container, placed by its constraints alone for the same reason as TextLike.
std::shared_ptr<ui::View> box() {
    auto view = std::make_shared<ui::View>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// A window, its content view and rows of four views until the tree holds `viewCount` views; the window is
// as tall as the rows need.
struct Form {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<LayoutConstraint> firstRowTop;
    // Starts at two for the window and the content view; each row adds four.
    int views = 2;
    int constraints = 0;

    explicit Form(int viewCount) {
        // The view count is rounded down to whole rows, so 200 gives 49 rows and 198 views. It
        // must be 6 or more so there is a row for the closing constraint to tie to.
        const int rows = (viewCount - views) / 4;
        // The window is 16 + rows × 98 + 40 tall while the content needs 8 + rows × 86 + (rows −
        // 1) × 12 + 8. With 12 rows that is 1232 against 1180, so the content's less-or-equal
        // bottom can hold.
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 16 + rows * kRowHeight + 40});
        auto content = box();
        window->addSubview(content);
        std::vector<std::shared_ptr<LayoutConstraint>> all = {
            content->topAnchor().constraintEqualTo(window->safeAreaLayoutGuide().topAnchor()),
            content->leadingAnchor().constraintEqualTo(window->leadingAnchor(), 20),
            content->trailingAnchor().constraintEqualTo(window->trailingAnchor(), -20),
            content->bottomAnchor().constraintLessThanOrEqualTo(window->bottomAnchor()),
        };
        // Each row's top hangs 12 below the row before, so the rows form one vertical chain.
        std::shared_ptr<ui::View> previous;
        for (int i = 0; i < rows; ++i) {
            auto row = box();
            auto title = std::make_shared<TextLike>(gfx::Size{120, 18});
            auto field = box();
            auto hint = std::make_shared<TextLike>(gfx::Size{200, 14});
            content->addSubview(row);
            row->addSubview(title);
            row->addSubview(field);
            row->addSubview(hint);
            views += 4;
            auto top = previous ? row->topAnchor().constraintEqualTo(previous->bottomAnchor(), 12)
                                : row->topAnchor().constraintEqualTo(content->topAnchor(), 8);
            // Only the first row's top is kept: main changes its constant, which moves every row
            // below it.
            if (!previous) firstRowTop = top;
            // There are 18 constraints per row, in this order: index 16 is the hint's centerX and
            // the last is the row's bottom.
            std::vector<std::shared_ptr<LayoutConstraint>> rowConstraints = {
                top,
                row->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
                row->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
                title->topAnchor().constraintEqualTo(row->topAnchor()),
                title->leadingAnchor().constraintEqualTo(row->leadingAnchor()),
                title->trailingAnchor().constraintLessThanOrEqualTo(row->trailingAnchor()),
                title->widthAnchor().constraintGreaterThanOrEqualToConstant(40),
                field->topAnchor().constraintEqualTo(title->bottomAnchor(), 6),
                field->leadingAnchor().constraintEqualTo(row->leadingAnchor()),
                field->trailingAnchor().constraintEqualTo(row->trailingAnchor()),
                field->heightAnchor().constraintEqualToConstant(44),
                field->widthAnchor().constraintGreaterThanOrEqualToConstant(100),
                field->widthAnchor().constraintLessThanOrEqualTo(row->widthAnchor()),
                hint->topAnchor().constraintEqualTo(field->bottomAnchor(), 4),
                hint->leadingAnchor().constraintEqualTo(row->leadingAnchor(), 4),
                hint->trailingAnchor().constraintLessThanOrEqualTo(row->trailingAnchor()),
                hint->centerXAnchor().constraintEqualTo(row->centerXAnchor()),
                row->bottomAnchor().constraintEqualTo(hint->bottomAnchor()),
            };
            // Rows have no height of their own; at 999 the row's bottom following the hint's
            // bottom is strong but not required.
            rowConstraints.back()->setPriority(999);
            // At 300 the hint's centering is optional. Where it cannot hold with the required
            // leading of 4, the solver drops it instead of reporting a broken constraint.
            rowConstraints[16]->setPriority(300);
            all.insert(all.end(), rowConstraints.begin(), rowConstraints.end());
            previous = row;
        }
        all.push_back(content->bottomAnchor().constraintEqualTo(previous->bottomAnchor(), 8));
        // All constraints are activated in one call. The total is 4 + 18 × rows + 1, which is 221
        // for 12 rows.
        LayoutConstraint::activate(all);
        constraints = static_cast<int>(all.size());
    }
};

double microsecondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    int broken = 0;
    // The count is never reset. A break in any run fails that size's rows and every row added
    // after them.
    base::console().setHandler([&broken](base::Console::Level, std::string_view line) {
        broken += line.starts_with("Unable to simultaneously satisfy constraints");
    });
    std::printf("Layout of a form that fits its window, allocator defaults; medians\n");
    for (int viewCount : kViewCounts) {
        // 50 views get 160 runs, 200 get 40, and 800 get 20, the minimum.
        const int runs = std::max(20, 8000 / viewCount);
        std::vector<double> scratch, incremental;
        int views = 0, constraints = 0;
        for (int run = 0; run < runs; ++run) {
            // A fresh form each run, so the first layoutIfNeeded always works from scratch.
            Form form(viewCount);
            views = form.views;
            constraints = form.constraints;
            scratch.push_back(microsecondsOf([&] { form.window->layoutIfNeeded(); }));
            // The constant is 9 to 15, never the 8 it was built with, so every run has a real
            // change to lay out again.
            form.firstRowTop->setConstant(8 + run % 7 + 1);
            incremental.push_back(microsecondsOf([&] { form.window->layoutIfNeeded(); }));
        }
        // Every run builds the same tree, so the last run's counts stand for all of them.
        const std::string what = std::to_string(views) + " views, " + std::to_string(constraints) + " constraints: ";
        const auto row = [&](const char* kind, double microseconds, double goal) {
            const double ratio = microseconds / goal;
            // Figures are in microseconds; dividing by 1e6 gives the seconds BenchTable formats.
            BenchTable::add({what + kind, BenchTable::seconds(microseconds / 1e6), BenchTable::seconds(goal / 1e6) + " goal",
                             ratio, "ratio <= 1.00, none broken", ratio <= 1 && broken == 0});
        };
        row("layout", BenchTable::median(scratch), kFullMicrosecondsPerView * views);
        row("re-layout", BenchTable::median(incremental), kChangeMicrosecondsPerView * views);
    }
    // Printed once after the table rows, covering every size.
    if (broken > 0) std::printf("the solver broke %d constraints\n", broken);
    return 0;
}
