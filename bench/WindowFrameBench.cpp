// The whole window as a user has it on a 390 x 844 phone at scale 3: the host's screen picture under the agent,
// the chooser opened from the floating button, and the report form opened from a card over both, the comment
// being typed with the keyboard up. Two rows:
//  - "window frame, scale 3": frames with nothing changed, after a keystroke (its own handling included, as the
//    user waits for both), and after a wheel step, each against cairo making the same frame's cairo calls again
//    straight onto bitmaps used in turn as ours are: the same views skipped, the same cached pictures drawn,
//    only the operations left (the worst ratio of the three). Goal <= 1.2 x.
//  - "comment of 10,000 characters": an unchanged frame with a comment that long against the same with a
//    100-character comment. Goal <= 1.3 x.
// Figures: processor time of the drawing thread (the host's snapshot call: layout pass and drawing), medians
// of interleaved pairs; each ratio is the median of the pairs' own ratios.
#include <time.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "devserver/DevServer.hpp"
#include "support/BenchTable.hpp"
#include "support/CairoLog.hpp"
#include "support/ThreadTime.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/VelkAgent.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/VLNavigationbarView.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Renderer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

using namespace velk;
using bench::secondsOf;
using bench::BenchTable;

namespace {

constexpr double kScale = 3;
constexpr int kPairs = 81;
constexpr double kWindowGoal = 1.2;
constexpr double kCommentGoal = 1.3;
constexpr double kWaitSeconds = 20;
constexpr double kWheelStep = 40;

// The host's own screen, drawn once into the picture it hands the window: a title and a notes list.
gfx::Image hostPicture(gfx::Size size) {
    auto root = std::make_shared<ui::View>(gfx::Rect{{0, 0}, size});
    root->setBackgroundColor(gfx::Color::rgba(0.97, 0.97, 0.96));
    auto add = [&](ui::View& into, const std::string& text, double points, gfx::Rect frame) {
        auto label = std::make_shared<ui::Label>(frame);
        label->setText(text);
        label->setFont(gfx::Font::systemFont(points));
        label->setTextColor(gfx::Color::rgba(0.1, 0.1, 0.12));
        into.addSubview(label);
    };
    add(*root, "Notes", 34, {24, 70, size.width - 48, 44});
    for (int row = 0; row < 9; ++row) {
        auto card = std::make_shared<ui::View>(gfx::Rect{16, 140 + row * 72.0, size.width - 32, 64});
        card->setBackgroundColor(gfx::Color::whiteColor());
        card->layer().cornerRadius = 12;
        add(*card, "Note " + std::to_string(row + 1), 17, {16, 8, card->bounds().width() - 32, 22});
        add(*card, "Oat milk, lemons, basil, coffee beans", 14, {16, 32, card->bounds().width() - 32, 18});
        root->addSubview(card);
    }
    return ui::Renderer::render(*root, kScale);
}

struct Pairs {
    std::vector<double> ours, peer, ratios, layout, drawingRatios;
    void add(double a, double b, double layoutPart) {
        ours.push_back(a);
        peer.push_back(b);
        ratios.push_back(a / b);
        layout.push_back(layoutPart);
        drawingRatios.push_back((a - layoutPart) / b);
    }
    double ratio() const { return BenchTable::median(ratios); }
};

// The agent started in a host's window against a local server, its chooser and a form opened as a user does.
class Scene {
public:
    bool open() {
        ui::Screen::main().setSize({390, 844});
        ui::Screen::main().setScale(kScale);
        base::RunLoop::main().adoptCurrentThread();
        base::RunLoop::main().setClock(clock_);
        if (!server_.start()) return fail("the local feedback server did not start");
        AppManager::shared().setLoggerBaseURL(server_.baseURL());
        base::FileManager::defaultManager().setDocumentsDirectory(server_.storeDir() + "/documents");
        window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
        window->setSafeAreaInsets({47, 0, 34, 0});
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        window->setHostContent(hostPicture(window->bounds().size));
        driver_ = std::make_unique<ui::testing::Driver>(window, *clock_);

        std::optional<bool> started;
        Manager().updateAgentDetail(window, false, true, "bench-org", "bench-notes", "1.0", server_.baseURL(),
                                    devserver::kSampleAPIKey, "Inter", "en", [&started](bool ok) { started = ok; });
        if (!waitUntil([&] { return started.has_value(); }) || !*started) return fail("the agent did not start");
        driver_->runUntilIdle();
        VelkAgentManager& manager = *AppManager::shared().velkAgentManager;

        auto button = driver_->findByIdentifier("velk.floatingButton.button");
        if (!button || !driver_->tap(*button)) return fail("no floating button");
        driver_->advance(FeedbackFormViewController::kSlideDuration);
        if (!manager.feedbackView) return fail("the button opened no chooser");
        waitUntil([&] {
            auto logo = manager.feedbackView->logoImage.lock();
            return !logo || logo->isHidden() || logo->image().has_value();
        });
        driver_->runUntilIdle();

        auto card = driver_->findByIdentifier("velk.chooser.feedback");
        if (!card || !driver_->tap(*card)) return fail("the chooser shows no feedback card");
        driver_->advance(FeedbackFormViewController::kSlideDuration);
        form = manager.feedbackFormViewController;
        if (!form) return fail("the card opened no form");
        waitUntil([&] { return form->navigationView->logoImage->image().has_value(); });
        driver_->runUntilIdle();
        comment = form->commentTextView->textReason.lock();
        if (!comment || !driver_->typeText(*comment, "The list scrolls back to the top after saving.")) {
            return fail("the comment takes no typing");
        }
        driver_->runUntilIdle();
        return true;
    }

    // Replaces the whole comment as a paste does, and lets the frame that follows settle.
    void setComment(const std::string& text) {
        window->pressKey(ui::Key::selectAll);
        window->insertText(text);
        driver_->runUntilIdle();
        window->snapshot(kScale);
    }

    gfx::Image frame() { return window->snapshot(kScale); }
    // The same as the host's snapshot call, in its two parts: how long the layout pass took, then the drawing.
    gfx::Image frame(double& layoutSeconds) {
        layoutSeconds = secondsOf([&] { window->layoutIfNeeded(); });
        return ui::Renderer::render(*window, kScale);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<FeedbackFormViewController> form;
    std::shared_ptr<ui::TextView> comment;

private:
    bool fail(const char* why) {
        std::fprintf(stderr, "velk-bench-window-frame: %s\n", why);
        return false;
    }
    bool waitUntil(const std::function<bool()>& condition) {
        for (int turn = 0; turn < 400 && !condition(); ++turn) {
            base::RunLoop::main().runUntil(condition, 0.05);
            driver_->advance(0.05);
        }
        return condition();
    }

    std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
    devserver::DevServer server_;
    std::unique_ptr<ui::testing::Driver> driver_;
};

// The frame's cairo calls as our renderer makes them (what it skips and the pictures it keeps included),
// made again straight onto bitmaps of the peer's own, used in turn as the renderer's are.
class Peer {
public:
    explicit Peer(const ui::Window& window) : window_(window) {}

    void record() {
        log_.record(window_.bounds().size, kScale, [&](gfx::Canvas& canvas) { ui::Renderer::drawContents(canvas, window_); });
    }
    void playBack() { log_.replayInTurn(); }
    int differenceFrom(const gfx::Image& drawn) const { return log_.differenceFrom(drawn); }

private:
    const ui::Window& window_;
    bench::CairoLog log_;
};

void print(const char* what, const Pairs& pairs, const char* peerName) {
    std::printf("  %-26s ours %s (layout pass %s), %s %s, ratio %.2f (drawing alone %.2f)\n", what,
                BenchTable::seconds(BenchTable::median(pairs.ours)).c_str(),
                BenchTable::seconds(BenchTable::median(pairs.layout)).c_str(), peerName,
                BenchTable::seconds(BenchTable::median(pairs.peer)).c_str(), pairs.ratio(),
                BenchTable::median(pairs.drawingRatios));
}

}  // namespace

int main() {
    base::console().setEnabled(false);  // the agent's console lines would mix with the table
    Scene scene;
    if (!scene.open()) return 1;
    std::printf("The whole window at scale %g (host picture, chooser, form, keyboard); thread processor time, "
                "medians of %d interleaved pairs\n", kScale, kPairs);

    // Each kind of frame: `change` makes it (timed with our frame where the user waits for it too), then our
    // snapshot and cairo's replay of its calls. Like a host, the bench holds each frame until it has the next.
    Peer peer(*scene.window);
    gfx::Image picture;
    const auto measure = [&](const std::function<void(int)>& change, bool changeTimed) {
        Pairs pairs;
        for (int pair = 0; pair < kPairs; ++pair) {
            if (!changeTimed) change(pair);
            double layout = 0;
            const double a = secondsOf([&] {
                if (changeTimed) change(pair);
                picture = scene.frame(layout);
            });
            peer.record();
            const double b = secondsOf([&] { peer.playBack(); });
            pairs.add(a, b, layout);
        }
        return pairs;
    };
    gfx::Image first = scene.frame();
    peer.record();
    std::printf("  largest pixel difference between our frame and the replayed calls: %d\n",
                peer.differenceFrom(first));
    const Pairs unchanged = measure([](int) {}, false);
    const Pairs typing = measure(
        [&](int pair) {
            if (pair % 2 == 0) {
                scene.window->insertText("e");
            } else {
                scene.window->pressKey(ui::Key::deleteBackward);
            }
        },
        true);
    const gfx::Point wheelAt{195, 500};
    const Pairs scrolling = measure(
        [&](int pair) { scene.window->scroll(wheelAt, 0, pair % 2 == 0 ? kWheelStep : -kWheelStep); }, false);
    print("unchanged", unchanged, "cairo replay");
    print("after a keystroke", typing, "cairo replay");
    print("after a wheel step", scrolling, "cairo replay");
    const Pairs* worst = &unchanged;
    for (const Pairs* p : {&typing, &scrolling})
        if (p->ratio() > worst->ratio()) worst = p;
    char goal[32];
    std::snprintf(goal, sizeof goal, "ratio <= %.2f", kWindowGoal);
    BenchTable::add({"window frame, scale 3", BenchTable::seconds(BenchTable::median(worst->ours)),
                     BenchTable::seconds(BenchTable::median(worst->peer)), worst->ratio(), goal,
                     worst->ratio() <= kWindowGoal});

    // A long comment against a short one, each frame unchanged since the one before.
    std::string shortComment, longComment;
    const std::string sentence = "The list scrolls back to the top after saving a note, every time. ";
    while (shortComment.size() < 100) shortComment += sentence;
    while (longComment.size() < 10000) longComment += sentence;
    shortComment.resize(100);
    longComment.resize(10000);
    Pairs comments;
    for (int pair = 0; pair < kPairs; ++pair) {
        double layout = 0, shortLayout = 0;
        scene.setComment(longComment);
        const double a = secondsOf([&] { scene.frame(layout); });
        scene.setComment(shortComment);
        const double b = secondsOf([&] { scene.frame(shortLayout); });
        comments.add(a, b, layout);
    }
    print("10,000-character comment", comments, "100 characters");
    std::snprintf(goal, sizeof goal, "ratio <= %.2f", kCommentGoal);
    BenchTable::add({"comment of 10,000 characters", BenchTable::seconds(BenchTable::median(comments.ours)),
                     BenchTable::seconds(BenchTable::median(comments.peer)), comments.ratio(), goal,
                     comments.ratio() <= kCommentGoal});
    return 0;
}
