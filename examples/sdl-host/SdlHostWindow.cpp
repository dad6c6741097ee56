/*
 * Connects an SDL window and renderer to the agent's window. The constructor creates both and
 * paints the notes screen into the agent's window as host content. handle turns SDL events into
 * touches, keys, text, scrolling, resizing and foreground changes, all in points. draw takes a
 * snapshot of the agent's window at the screen scale and presents it through a streaming texture,
 * which is recreated only when the snapshot's size changes. Pixels become points by dividing by
 * the scale read at construction, and the touch in progress is kept between button down and up so
 * the moves and the release reach the same touch.
 */
#include "SdlHostWindow.hpp"

#include <cmath>

#include "NotesScene.hpp"

namespace {

using velk::ui::Key;

// One wheel notch scrolls this many points, as desktop toolkits do.
constexpr double kWheelStep = 40;

}  // namespace

// scale_ is declared before window_, so it is already set when the window's pixel size is computed
// from points; 390 points at scale 2 gives 780 pixels.
SdlHostWindow::SdlHostWindow(const char* title, velk::gfx::Size points)
    : scale_(velk::ui::Screen::main().scale()),
      window_(std::make_shared<velk::ui::Window>(velk::gfx::Rect{0, 0, points.width, points.height})) {
    sdlWindow_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  int(std::lround(points.width * scale_)), int(std::lround(points.height * scale_)),
                                  SDL_WINDOW_RESIZABLE);
    // On failure the constructor returns early with renderer_ left null, which ok() reports, and
    // the agent's window gets no root or host content.
    if (!sdlWindow_) return;
    // A renderer that supports target textures is needed because paintScene draws into one.
    renderer_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) return;
    window_->setRootViewController(std::make_shared<velk::ui::ViewController>());
    window_->setHasPhysicalKeyboard(true);
    window_->setClipboard({[](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                           []() -> std::optional<std::string> {
                               // The text SDL returns is freed with SDL_free after it is copied;
                               // null becomes an empty string, so this getter never yields
                               // nullopt.
                               char* text = SDL_GetClipboardText();
                               std::string copy = text ? text : "";
                               SDL_free(text);
                               return copy;
                           }});
    window_->makeKeyAndVisible();
    int width = 0, height = 0;
    // The scene is painted at the renderer's output size in pixels, the same measure the
    // size-change path uses.
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    paintScene(width, height);
    // Text input must be on for SDL to deliver SDL_TEXTINPUT, which handle forwards to insertText.
    SDL_StartTextInput();
}

SdlHostWindow::~SdlHostWindow() {
    if (shown_) SDL_DestroyTexture(shown_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
}

// Pixel (300, 150) at scale 2 is point (150, 75).
velk::gfx::Point SdlHostWindow::pointer(int x, int y) const { return {x / scale_, y / scale_}; }

void SdlHostWindow::touch(velk::gfx::Point at, velk::ui::TouchPhase phase) {
    const double now = velk::base::RunLoop::main().clock().now();
    // began always starts a new touch, while a moved or ended event with no touch in progress is
    // dropped.
    if (phase == velk::ui::TouchPhase::began) {
        touch_ = std::make_shared<velk::ui::Touch>(at, phase, now);
    } else if (!touch_) {
        return;
    } else {
        touch_->update(at, phase, now);
    }
    window_->sendEvent(velk::ui::Event(touch_));
    // After the release, motion is ignored until the next button down creates a touch.
    if (phase == velk::ui::TouchPhase::ended) touch_.reset();
}

void SdlHostWindow::key(const SDL_KeyboardEvent& event) {
    // KMOD_CTRL covers either Control key.
    const bool control = event.keysym.mod & KMOD_CTRL;
    switch (event.keysym.sym) {
        case SDLK_BACKSPACE: window_->pressKey(Key::deleteBackward); break;
        case SDLK_DELETE: window_->pressKey(Key::deleteForward); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: window_->pressKey(Key::enter); break;
        case SDLK_TAB: window_->pressKey(event.keysym.mod & KMOD_SHIFT ? Key::backTab : Key::tab); break;
        case SDLK_LEFT: window_->pressKey(Key::left); break;
        case SDLK_RIGHT: window_->pressKey(Key::right); break;
        case SDLK_UP: window_->pressKey(Key::up); break;
        case SDLK_DOWN: window_->pressKey(Key::down); break;
        case SDLK_HOME: window_->pressKey(Key::home); break;
        case SDLK_END: window_->pressKey(Key::end); break;
        // Letters without Control do nothing here because their characters arrive separately as
        // SDL_TEXTINPUT.
        case SDLK_a: if (control) window_->pressKey(Key::selectAll); break;
        case SDLK_c: if (control) window_->pressKey(Key::copy); break;
        case SDLK_x: if (control) window_->pressKey(Key::cut); break;
        case SDLK_v: if (control) window_->pressKey(Key::paste); break;
        default: break;
    }
}

void SdlHostWindow::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) touch(pointer(event.button.x, event.button.y), velk::ui::TouchPhase::began);
            break;
        case SDL_MOUSEMOTION:
            // Motion counts only while the left button is held, so hovering sends no touch.
            if (event.motion.state & SDL_BUTTON_LMASK) touch(pointer(event.motion.x, event.motion.y), velk::ui::TouchPhase::moved);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) touch(pointer(event.button.x, event.button.y), velk::ui::TouchPhase::ended);
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // Wheel events carry no position, so the current mouse position is read. SDL's y is
            // negated, so a notch with preciseY 1 scrolls by -40 points.
            window_->scroll(pointer(x, y), event.wheel.preciseX * kWheelStep, -event.wheel.preciseY * kWheelStep);
            break;
        }
        case SDL_TEXTINPUT: window_->insertText(event.text.text); break;
        case SDL_KEYDOWN: key(event.key); break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                int width = 0, height = 0;
                SDL_GetRendererOutputSize(renderer_, &width, &height);
                // Points are the renderer's pixels divided by the scale. The scene is repainted so
                // the host content matches the new pixel size.
                window_->resize({width / scale_, height / scale_});
                paintScene(width, height);
            }
            // Out of sight, the agent stops a screen recording as a phone's app going to the background does.
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                velk::ui::Application::shared().enterBackground();
            }
            if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SHOWN) {
                velk::ui::Application::shared().enterForeground();
            }
            break;
        default: break;
    }
}

void SdlHostWindow::paintScene(int width, int height) {
    // The scene is drawn offscreen and read back in ARGB8888 into an Image of the same pixel size.
    // The render target is restored to the window before the texture is destroyed.
    SDL_Texture* target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    // If the texture cannot be created, the earlier host content stays in place.
    if (!target) return;
    SDL_SetRenderTarget(renderer_, target);
    NotesScene::draw(renderer_, width, height);
    velk::gfx::Image screen(width, height, scale_);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, screen.mutableBytes(), screen.stride());
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_DestroyTexture(target);
    window_->setHostContent(std::move(screen));
}

void SdlHostWindow::draw() {
    presented_ = window_->snapshot(scale_);
    const int width = presented_.pixelWidth(), height = presented_.pixelHeight();
    // The texture is created on the first draw and again only when the snapshot's pixel size
    // changes.
    if (!shown_ || width != shownWidth_ || height != shownHeight_) {
        if (shown_) SDL_DestroyTexture(shown_);
        shown_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        shownWidth_ = width;
        shownHeight_ = height;
    }
    SDL_UpdateTexture(shown_, nullptr, presented_.bytes(), presented_.stride());
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, shown_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    // The test channel reads this count through redraws().
    ++redraws_;
}
