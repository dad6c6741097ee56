// Layout of a form-like tree (about 60 views, 250 constraints): from scratch and after one constant changes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <memory>
#include <vector>

#include <velk/ui/View.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>

using namespace velk;
using ui::LayoutConstraint;

namespace {

constexpr int kRows = 14;
constexpr int kRuns = 200;

// Stands for a label: a fixed content size.
class TextLike : public ui::View {
public:
    explicit TextLike(gfx::Size size) : size_(size) { setTranslatesAutoresizingMaskIntoConstraints(false); }
    gfx::Size intrinsicContentSize() const override { return size_; }

private:
    gfx::Size size_;
};

std::shared_ptr<ui::View> box() {
    auto view = std::make_shared<ui::View>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

struct Form {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<LayoutConstraint> firstRowTop;
    int views = 1;
    int constraints = 0;

    Form() {
        auto content = box();
        window->addSubview(content);
        std::vector<std::shared_ptr<LayoutConstraint>> all = {
            content->topAnchor().constraintEqualTo(window->safeAreaLayoutGuide().topAnchor()),
            content->leadingAnchor().constraintEqualTo(window->leadingAnchor(), 20),
            content->trailingAnchor().constraintEqualTo(window->trailingAnchor(), -20),
            content->bottomAnchor().constraintLessThanOrEqualTo(window->bottomAnchor()),
        };
        ++views;
        std::shared_ptr<ui::View> previous;
        for (int i = 0; i < kRows; ++i) {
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
            if (!previous) firstRowTop = top;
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
            rowConstraints.back()->setPriority(999);
            rowConstraints[16]->setPriority(300);
            all.insert(all.end(), rowConstraints.begin(), rowConstraints.end());
            previous = row;
        }
        all.push_back(content->bottomAnchor().constraintEqualTo(previous->bottomAnchor(), 8));
        LayoutConstraint::activate(all);
        constraints = static_cast<int>(all.size());
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double microsecondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    // A running app's heap stays warm; without this each new form pays for fresh pages from the kernel.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    std::vector<double> scratch, incremental;
    int views = 0, constraints = 0;
    for (int run = 0; run < kRuns; ++run) {
        Form form;
        views = form.views;
        constraints = form.constraints;
        scratch.push_back(microsecondsOf([&] { form.window->layoutIfNeeded(); }));
        form.firstRowTop->setConstant(8 + run % 7 + 1);
        incremental.push_back(microsecondsOf([&] { form.window->layoutIfNeeded(); }));
    }
    std::printf("form of %d views and %d constraints (median of %d runs)\n", views, constraints, kRuns);
    std::printf("full layout from scratch:      %8.1f us (target < 1000 us)\n", median(scratch));
    std::printf("layout after a constant change: %8.1f us (target < 200 us)\n", median(incremental));
    return 0;
}
