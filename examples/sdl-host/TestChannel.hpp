#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <memory>
#include <thread>

#include <velk/agent/VelkAgent.hpp>

// Lines on standard input that a test sends to find where things are and what the host drew; the answers are
// lines on standard output. Input itself reaches the host only as real window-system events.
//   where ID        "at ID x y w h" in window pixels of the shown view with that accessibility identifier;
//                   "moving ID x y w h" while an animation moves it or a view it lies in (a form sliding in)
//   where-text T    the same for the shown label or button whose text is T ("none ..." when absent)
//   where-input ID  the same for the text field or text view inside the view with that identifier
//   offset ID       "offset ID y": the content offset of the scroll view around that view
//   text ID         "text ID T": the text of the text field or text view inside the view with that identifier
//   size            "size w h": the agent's window in points
//   redraws         "redraws N": the frames presented so far
//   animating       "animating 1" while anything shown in the agent's window moves, else "animating 0"
//   snapshot PATH   "saved PATH": the pixels last presented, as PNG
//   quit            ends the host
class TestChannel {
public:
    // What the channel reads of a host (SDL, GTK): the agent's window and the frames it presented.
    struct Host {
        std::shared_ptr<velk::ui::Window> window;
        std::function<int()> redraws;
        std::function<velk::gfx::Image()> presented;
    };

    TestChannel(Host host, std::function<void()> quit);
    ~TestChannel();

private:
    void answer(const std::string& line);

    Host host_;
    std::function<void()> quit_;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::thread reader_;
};
