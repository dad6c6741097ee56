#pragma once
#include <SDL.h>

#include <memory>

#include <velk/agent/VelkAgent.hpp>

// The host's SDL window with the agent's window over its own notes screen: SDL's pointer, text, keys, wheel and
// size go to the agent's window in points, and each redraw shows the agent's window drawn over the host's pixels.
class SdlHostWindow {
public:
    // A resizable window of `points` at the main screen's scale.
    SdlHostWindow(const char* title, velk::gfx::Size points);
    ~SdlHostWindow();
    SdlHostWindow(const SdlHostWindow&) = delete;
    SdlHostWindow& operator=(const SdlHostWindow&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    const std::shared_ptr<velk::ui::Window>& window() const { return window_; }

    // Passes one SDL event to the agent's window.
    void handle(const SDL_Event& event);
    // Draws the host's screen, the agent's window over it, and presents; counts the redraws.
    void draw();
    int redraws() const { return redraws_; }
    // The pixels last presented: the agent's window drawn over the host's screen.
    const velk::gfx::Image& presented() const { return presented_; }

private:
    velk::gfx::Point pointer(int x, int y) const;
    void touch(velk::gfx::Point at, velk::ui::TouchPhase phase);
    void key(const SDL_KeyboardEvent& key);
    // Draws the notes screen at the window's pixel size and hands its pixels to the agent's window.
    void paintScene(int width, int height);

    SDL_Window* sdlWindow_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* shown_ = nullptr;
    int shownWidth_ = 0, shownHeight_ = 0;
    double scale_ = 1;
    std::shared_ptr<velk::ui::Window> window_;
    std::shared_ptr<velk::ui::Touch> touch_;
    velk::gfx::Image presented_;
    int redraws_ = 0;
};
