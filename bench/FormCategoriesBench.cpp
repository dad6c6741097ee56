// Opens the agent's report form with a configuration of many categories, as a user meets it: the form filled
// from the configuration, laid out and its first frame drawn on a 390 x 844 phone at scale 3; then one wheel
// step over the categories, drawn. 100 categories with 5 sub-categories each against 10 of them, in the
// feedback kind's two flows: the category field (its list opened and one category chosen, whose sub-categories
// fill in) and the panel of categories shown in its place. Figures: processor time of the main thread, medians
// of interleaved pairs, the worse flow. Goals: opening within 12 x (linear in the categories), a wheel step
// within 1.3 x (what is off the screen costs nothing). Ten categories fit the panel's list, so there a wheel step
// scrolls nothing: the line says so where it happens.
#include <time.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "devserver/DevServer.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/ViewPopupDetail.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/Window.hpp>
#include "support/BenchTable.hpp"
#include "support/ThreadTime.hpp"

using namespace velk;
using bench::secondsOf;
using bench::BenchTable;

namespace {

using Doc = ConfigurationDocument;

constexpr double kScale = 3;
constexpr int kPairs = 9;
constexpr int kFew = 10;
constexpr int kMany = 100;
constexpr int kSubCategories = 5;
constexpr double kOpeningGoal = 12;
constexpr double kStepGoal = 1.3;
constexpr double kWheelStep = 40;  // points, one notch
constexpr int kChosenRow = 5;

enum class Flow { field, panel };

base::Value configuration(int categories, Flow flow) {
    base::Value config = devserver::DevServer::sampleConfig();
    config["logo"] = "";  // no fetch
    base::Value list = base::Value::array();
    for (int i = 0; i < categories; ++i) {
        base::Value feedbacks = base::Value::array();
        for (int j = 0; j < kSubCategories; ++j) feedbacks.push_back("Sub-category " + std::to_string(j + 1));
        list.push_back({{"name", "Category " + std::to_string(i + 1)}, {"feedbacks", feedbacks}});
    }
    base::Value& settings = config[std::string(Doc::kFeedbackSettings)];
    settings[std::string(Doc::kCategories)] = list;
    settings[std::string(Doc::kType)] = flow == Flow::panel ? "DYNAMIC" : "STANDARD";
    return config;
}

void turnLoop() { base::RunLoop::main().runUntil([] { return false; }, 0); }

struct Opened {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FeedbackFormViewController> form;
};

// The form as the agent opens it in the host's window, up to its first frame; in the field's flow the user then
// opens the list, picks a category, and the frame with its sub-categories is drawn.
Opened open(const base::Value& config, Flow flow) {
    Opened opened;
    opened.window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    opened.window->setSafeAreaInsets({47, 0, 34, 0});
    opened.window->makeKeyAndVisible();
    // The bitmaps the agent readies for the window's frames when its screens open.
    gfx::Image::reserve(static_cast<int>(390 * kScale), static_cast<int>(844 * kScale), 3);
    auto form = ui::View::loadFromNib<FeedbackFormViewController>();
    form->setFrame(opened.window->bounds());
    opened.window->addSubview(form);
    form->feedbackType = FeedbackType::feedback;
    form->detailDictionay = config;
    form->mainWindow = opened.window;
    form->updateFeedbackForm();
    turnLoop();
    ui::Renderer::render(*opened.window, kScale);
    if (flow == Flow::field) {
        form->categoryTextField->openPopupDetails();
        turnLoop();
        ui::Renderer::render(*opened.window, kScale);
        // The row tapped: its button carries the row's number.
        for (const auto& view : opened.window->subviews()) {
            if (auto popup = std::dynamic_pointer_cast<ViewPopupDetail>(view)) {
                auto row = std::make_shared<ui::View>();
                row->setTag(kChosenRow);
                popup->selectItemDetail(row);
            }
        }
        base::RunLoop::main().runUntil([] { return false; }, 1);  // the list slides away
        ui::Renderer::render(*opened.window, kScale);
    }
    opened.form = form;
    return opened;
}

// One wheel notch over the middle of the window, down then up on alternate calls, and the frame it shows; true
// when something scrolled.
bool wheelStep(const Opened& opened, int step) {
    const bool moved = opened.window->scroll({195, 500}, 0, step % 2 == 0 ? kWheelStep : -kWheelStep);
    turnLoop();
    ui::Renderer::render(*opened.window, kScale);
    return moved;
}

struct Figures {
    double opening = 0;
    double step = 0;
};

// Whether the wheel moved anything, by flow and number of categories.
std::map<std::pair<Flow, int>, bool> scrolled;

void measure(Flow flow, std::vector<double>& openings, std::vector<double>& steps, int categories) {
    const base::Value config = configuration(categories, flow);
    Opened opened;
    openings.push_back(secondsOf([&] { opened = open(config, flow); }));
    for (int i = 0; i < 2; ++i) scrolled[{flow, categories}] = wheelStep(opened, i);  // the scroll's first frames
    std::vector<double> each;
    for (int i = 0; i < 8; ++i) each.push_back(secondsOf([&] { wheelStep(opened, i); }));
    steps.push_back(BenchTable::median(each));
    opened.form->removeFromSuperview();
}

}  // namespace

int main() {
    base::console().setEnabled(false);  // the agent's console lines would mix with the table
    AppManager& app = AppManager::shared();
    app.localization = devserver::DevServer::sampleConfig()["localeString"];
    app.fontName = "Inter";
    std::printf("The report form with %d categories against %d (%d sub-categories each) at scale %g; main thread "
                "processor time, medians of %d interleaved pairs\n", kMany, kFew, kSubCategories, kScale, kPairs);
    Figures worst, worstMany, worstFew;
    for (Flow flow : {Flow::field, Flow::panel}) {
        std::vector<double> manyOpen, fewOpen, manyStep, fewStep, openRatios, stepRatios;
        {
            std::vector<double> ignored;
            measure(flow, ignored, ignored, kFew);  // fonts, images and interface files warm
        }
        for (int pair = 0; pair < kPairs; ++pair) {
            const bool manyFirst = pair % 2 == 0;
            measure(flow, manyFirst ? manyOpen : fewOpen, manyFirst ? manyStep : fewStep, manyFirst ? kMany : kFew);
            measure(flow, manyFirst ? fewOpen : manyOpen, manyFirst ? fewStep : manyStep, manyFirst ? kFew : kMany);
            openRatios.push_back(manyOpen.back() / fewOpen.back());
            stepRatios.push_back(manyStep.back() / fewStep.back());
        }
        const Figures ratio{BenchTable::median(openRatios), BenchTable::median(stepRatios)};
        const char* name = flow == Flow::field ? "category field" : "category panel";
        std::printf("  %-15s opening %s against %s (%.2f x), wheel step %s against %s (%.2f x)%s\n", name,
                    BenchTable::seconds(BenchTable::median(manyOpen)).c_str(),
                    BenchTable::seconds(BenchTable::median(fewOpen)).c_str(), ratio.opening,
                    BenchTable::seconds(BenchTable::median(manyStep)).c_str(),
                    BenchTable::seconds(BenchTable::median(fewStep)).c_str(), ratio.step,
                    scrolled[{flow, kFew}] ? "" : "; the wheel moves nothing with the few");
        if (ratio.opening > worst.opening) {
            worst.opening = ratio.opening;
            worstMany.opening = BenchTable::median(manyOpen);
            worstFew.opening = BenchTable::median(fewOpen);
        }
        if (ratio.step > worst.step) {
            worst.step = ratio.step;
            worstMany.step = BenchTable::median(manyStep);
            worstFew.step = BenchTable::median(fewStep);
        }
    }
    char goal[32];
    std::snprintf(goal, sizeof goal, "ratio <= %.2f", kOpeningGoal);
    BenchTable::add({"100 categories", BenchTable::seconds(worstMany.opening) + " opening",
                     BenchTable::seconds(worstFew.opening) + " opening", worst.opening, goal,
                     worst.opening <= kOpeningGoal});
    std::snprintf(goal, sizeof goal, "ratio <= %.2f", kStepGoal);
    BenchTable::add({"100 categories, wheel step", BenchTable::seconds(worstMany.step),
                     BenchTable::seconds(worstFew.step), worst.step, goal, worst.step <= kStepGoal});
    return 0;
}
