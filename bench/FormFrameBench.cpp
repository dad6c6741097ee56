// Draws the agent's report form, each of its three kinds with all its images, on a 390 x 844 phone at scale 3,
// frame after frame as an animation does, each frame held until the next is drawn; against raw cairo making the
// same frame's calls again straight onto bitmaps of its own, used in turn as ours are (the same shapes, text and
// images, the images already at their drawn size). Figures: processor time of the
// drawing thread, medians of interleaved pairs, and the ratio of the slowest kind. Goal: within 1.2 x raw cairo.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devserver/DevServer.hpp"
#include "devserver/EmbeddedResources.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/gfx/Image.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Window.hpp>
#include <velk/base/Console.hpp>
#include "support/BenchTable.hpp"
#include "support/CairoLog.hpp"
#include "support/ThreadTime.hpp"

using namespace velk;
using bench::secondsOf;
using bench::BenchTable;

namespace {

constexpr double kScale = 3;
constexpr int kPairs = 41;
constexpr double kGoal = 1.2;

int countImages(const ui::View& view) {
    if (view.isHidden()) return 0;
    int n = dynamic_cast<const ui::ImageView*>(&view) && static_cast<const ui::ImageView&>(view).image() ? 1 : 0;
    for (const auto& sub : view.subviews()) n += countImages(*sub);
    return n;
}

// The form as the agent opens it in the host's window, with the logo the server would send.
std::shared_ptr<FeedbackFormViewController> openForm(const std::shared_ptr<ui::Window>& window, FeedbackType type) {
    base::Value config = devserver::DevServer::sampleConfig();
    config["logo"] = "";  // no fetch: the logo is set below
    auto form = ui::View::loadFromNib<FeedbackFormViewController>();
    form->setFrame(window->bounds());
    window->addSubview(form);
    form->feedbackType = type;
    form->detailDictionay = config;
    form->mainWindow = window;
    form->updateFeedbackForm();
    if (auto logo = devserver::embeddedResource("resources/assets/logo.png")) {
        form->navigationView->logoImage->setImage(gfx::Image::decode(*logo, kScale));
        form->navigationView->logoImage->setHidden(false);
    }
    base::RunLoop::main().runUntil([] { return false; }, FeedbackFormViewController::ContentStack::kAttachDelay * 2);
    window->layoutIfNeeded();
    return form;
}

}  // namespace

int main() {
    base::console().setEnabled(false);  // the agent's console lines would mix with the table
    AppManager& app = AppManager::shared();
    app.localization = devserver::DevServer::sampleConfig()["localeString"];
    app.fontName = "Inter";
    std::printf("The report form at scale %g against raw cairo playing back its frame; thread processor time, "
                "medians of %d interleaved pairs\n", kScale, kPairs);
    double worst = 0, worstOurs = 0, worstPeer = 0;
    for (FeedbackType type : {FeedbackType::feedback, FeedbackType::bug, FeedbackType::featureRequest}) {
        auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
        window->setSafeAreaInsets({47, 0, 34, 0});
        window->makeKeyAndVisible();
        // The bitmaps the agent readies for the window's frames when its screens open.
        gfx::Image::reserve(static_cast<int>(390 * kScale), static_cast<int>(844 * kScale), 3);
        auto form = openForm(window, type);
        ui::Renderer::render(*window, kScale);  // fonts, glyphs and scaled images warm
        // The frame's cairo calls as the form makes them, made again onto bitmaps as cold as our frames' are.
        bench::CairoLog log;
        log.record(window->bounds().size, kScale, [&](gfx::Canvas& canvas) { ui::Renderer::drawContents(canvas, *window); });
        gfx::Image picture = ui::Renderer::render(*window, kScale);
        const int difference = log.differenceFrom(picture);
        std::vector<double> ours, peer, ratios;
        for (int pair = 0; pair < kPairs; ++pair) {
            const double a = secondsOf([&] { picture = ui::Renderer::render(*window, kScale); });
            const double b = secondsOf([&] { log.replayInTurn(); });
            ours.push_back(a);
            peer.push_back(b);
            ratios.push_back(a / b);
        }
        const double ratio = BenchTable::median(ratios);
        std::printf("  %-16s %2d images: ours %s, raw cairo %s, ratio %.2f (largest pixel difference %d)\n",
                    std::string(rawValue(type)).c_str(), countImages(*window),
                    BenchTable::seconds(BenchTable::median(ours)).c_str(), BenchTable::seconds(BenchTable::median(peer)).c_str(),
                    ratio, difference);
        if (ratio > worst) {
            worst = ratio;
            worstOurs = BenchTable::median(ours);
            worstPeer = BenchTable::median(peer);
        }
        form->removeFromSuperview();
    }
    char goal[32];
    std::snprintf(goal, sizeof goal, "ratio <= %.2f", kGoal);
    BenchTable::add({"form frame, scale 3", BenchTable::seconds(worstOurs), BenchTable::seconds(worstPeer), worst, goal,
                     worst <= kGoal});
    return 0;
}
