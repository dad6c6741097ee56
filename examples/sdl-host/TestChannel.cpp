/*
 * Answers a line-based query protocol for tests. A background thread reads standard input and
 * posts each line to the main run loop. There, answer splits the line into a command and an
 * argument, searches the agent's view tree for shown views, and writes one reply line to standard
 * output. The thread and every posted task hold their own copy of a shared atomic flag, which lets
 * the destructor turn both off without waiting for the reader. Frames are reported in window
 * pixels, using points scaled by the main screen's scale.
 */
#include "TestChannel.hpp"

#include <cmath>
#include <iostream>

#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>

namespace {

using velk::ui::View;

bool shown(const View& view) {
    // A view counts as shown only when it and every ancestor are unhidden with an alpha of at
    // least 0.01.
    for (const View* at = &view; at; at = at->superviewPtr()) {
        if (at->isHidden() || at->alpha() < 0.01) return false;
    }
    return true;
}

// The first shown view, front-most last in drawing order, that the test names.
std::shared_ptr<View> find(const std::shared_ptr<View>& root, const std::function<bool(const View&)>& wanted) {
    const auto& children = root->subviews();
    // Subviews are searched last-first and depth-first, so a front-most matching descendant wins;
    // the root itself is tested only after all of its subviews.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (auto found = find(*child, wanted)) return found;
    }
    return wanted(*root) && shown(*root) ? root : nullptr;
}

// Whether the view or one it lies in is still being moved by an animation: a click there would miss it.
bool moving(const View& view) {
    for (const View* at = &view; at; at = at->superviewPtr()) {
        // An animation on any ancestor, up to the root, counts as moving.
        if (at->hasAnimations()) return true;
    }
    return false;
}

bool isTextInput(const View& view) {
    return dynamic_cast<const velk::ui::TextField*>(&view) || dynamic_cast<const velk::ui::TextView*>(&view);
}

std::string place(const View& view, double scale) {
    // Converting to nullptr gives the frame in window coordinates; an x of 10.4 points at scale 2
    // becomes 21.
    const velk::gfx::Rect frame = view.convert(view.bounds(), nullptr);
    return std::to_string(std::lround(frame.x() * scale)) + " " + std::to_string(std::lround(frame.y() * scale)) + " " +
           std::to_string(std::lround(frame.width() * scale)) + " " + std::to_string(std::lround(frame.height() * scale));
}

}  // namespace

TestChannel::TestChannel(Host host, std::function<void()> quit) : host_(std::move(host)), quit_(std::move(quit)) {
    // The lambda copies the shared_ptr to the flag, so the flag outlives the channel.
    reader_ = std::thread([this, alive = alive_] {
        std::string line;
        // The thread ends at end of input, or at the next line read after the flag is turned off.
        while (alive->load() && std::getline(std::cin, line)) {
            // The line is copied into the task, and answer runs on the main thread only if the
            // channel still exists.
            velk::base::RunLoop::main().async([this, alive, line] {
                if (alive->load()) answer(line);
            });
        }
    });
}

TestChannel::~TestChannel() {
    alive_->store(false);
    // The reader may sit in getline until the test closes our input; it touches nothing of ours once `alive` is off.
    reader_.detach();
}

void TestChannel::answer(const std::string& line) {
    // The text before the first space is the command and the rest is the argument; a line with no
    // space gets an empty argument.
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
    const auto& window = host_.window;
    const double scale = velk::ui::Screen::main().scale();
    // Layout runs first so the frames reflect any pending changes.
    window->layoutIfNeeded();
    std::string reply;
    if (command == "where" || command == "where-text" || command == "where-input") {
        auto view = find(window, [&](const View& v) {
            if (command == "where-text") {
                const auto* label = dynamic_cast<const velk::ui::Label*>(&v);
                return label && label->text() == argument;
            }
            return v.accessibilityIdentifier() == argument;
        });
        // The search starts at the matched view itself, so that view is returned when it is the
        // text input.
        if (view && command == "where-input") {
            view = find(view, isTextInput);
        }
        // A reply looks like "at send 40 1500 620 88", with "moving" in place of "at" while an
        // animation is running.
        reply = !view ? "none " + argument
                      : (moving(*view) ? "moving " : "at ") + argument + " " + place(*view, scale);
    } else if (command == "offset") {
        auto view = find(window, [&](const View& v) { return v.accessibilityIdentifier() == argument; });
        // The walk starts at the view itself and goes up to the nearest scroll view; only the
        // vertical offset is reported.
        const View* at = view.get();
        while (at && !dynamic_cast<const velk::ui::ScrollView*>(at)) at = at->superviewPtr();
        const auto* scroll = dynamic_cast<const velk::ui::ScrollView*>(at);
        reply = scroll ? "offset " + argument + " " + std::to_string(scroll->contentOffset().y) : "none " + argument;
    } else if (command == "text") {
        auto view = find(window, [&](const View& v) { return v.accessibilityIdentifier() == argument; });
        auto input = view ? find(view, isTextInput) : nullptr;
        if (const auto* field = dynamic_cast<const velk::ui::TextField*>(input.get())) reply = "text " + argument + " " + field->text();
        else if (const auto* text = dynamic_cast<const velk::ui::TextView*>(input.get())) reply = "text " + argument + " " + text->text();
        else reply = "none " + argument;
    } else if (command == "size") {
        reply = "size " + std::to_string(window->bounds().width()) + " " + std::to_string(window->bounds().height());
    } else if (command == "redraws") {
        reply = "redraws " + std::to_string(host_.redraws());
    } else if (command == "animating") {
        reply = std::string("animating ") + (window->isAnimating() ? "1" : "0");
    } else if (command == "snapshot") {
        const auto png = host_.presented().pngData();
        // The reply is "unsaved" when no PNG could be made or the write failed.
        const bool saved = png && velk::base::FileManager::defaultManager().write(argument, *png);
        reply = (saved ? "saved " : "unsaved ") + argument;
    } else if (command == "quit") {
        reply = "bye";
        // quit_ only clears the loop flag, so the "bye" reply is still written below.
        quit_();
    } else {
        reply = "unknown " + command;
    }
    std::cout << reply << std::endl;
}
