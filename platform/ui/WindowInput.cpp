#include <velk/ui/Window.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <velk/base/Console.hpp>
#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/NotificationCenter.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TextInput.hpp>
#include <velk/ui/UTF16Text.hpp>

namespace velk::ui {

namespace {

bool shownInWindow(const View& view) {
    for (const View* v = &view; v; v = v->superviewPtr())
        if (v->isHidden() || v->alpha() < 0.01) return false;
    return true;
}

void collectInputs(View& view, std::vector<View*>& found) {
    if (view.isHidden()) return;
    if (dynamic_cast<TextInput*>(&view) && view.canBecomeFirstResponder() && shownInWindow(view)) found.push_back(&view);
    for (const auto& sub : view.subviews()) collectInputs(*sub, found);
}

// A scroll offset that the new size leaves past the end of its content comes back to the end; others stay.
void keepScrollOffsetsInRange(View& view) {
    if (auto* scrollView = dynamic_cast<ScrollView*>(&view)) {
        const gfx::Point at = scrollView->contentOffset();
        const gfx::Point low = scrollView->minimumContentOffset(), high = scrollView->maximumContentOffset();
        const gfx::Point kept{std::clamp(at.x, low.x, high.x), std::clamp(at.y, low.y, high.y)};
        if (!(kept == at)) scrollView->setContentOffset(kept);
    }
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) keepScrollOffsetsInRange(*sub);
}

void tellWindowDidResize(View& view) {
    if (auto* label = dynamic_cast<Label*>(&view)) label->windowDidResize();
    for (const auto& sub : std::vector<std::shared_ptr<View>>(view.subviews())) tellWindowDidResize(*sub);
}

// A size a window can have: sides from 0 to the largest, said on the console when it had to change.
gfx::Size windowSize(gfx::Size asked) {
    auto side = [](double points) { return std::isnan(points) ? 0 : std::clamp(points, 0.0, Window::kMaxSide); };
    const gfx::Size size{side(asked.width), side(asked.height)};
    if (size.width != asked.width || size.height != asked.height) {
        char line[160];
        std::snprintf(line, sizeof line, "Window size %g x %g is out of range; the window is %g x %g points", asked.width,
                      asked.height, size.width, size.height);
        base::console().error(line);
    }
    return size;
}

}  // namespace

TextInput* Window::editingInput() const { return dynamic_cast<TextInput*>(firstResponder().get()); }

bool Window::insertText(const std::string& utf8) {
    base::MainThreadChecker::check();
    auto keepAlive = sharedView();
    if (!editingInput()) return false;
    setNeedsDisplay();
    // One key press per character a person sees (a flag or an accented letter lands whole); the characters
    // between line breaks and tabs go in as one change, so a long text is laid out once.
    std::vector<std::string_view> run;
    auto typeRun = [this, &run] {
        if (TextInput* input = editingInput(); input && !run.empty()) input->typeCharacters(run);
        run.clear();
    };
    const std::string_view text = utf8;
    const std::vector<std::size_t> cuts = UTF16Text::graphemeBoundaries(text);
    run.reserve(cuts.size() - 1);
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const std::string_view character = text.substr(cuts[i - 1], cuts[i] - cuts[i - 1]);
        const bool enter = character == "\n" || character == "\r" || character == "\r\n";
        if (!enter && character != "\t") {
            run.push_back(character);
            continue;
        }
        typeRun();
        if (!editingInput()) break;
        pressKey(enter ? Key::enter : Key::tab);
        if (!editingInput()) break;  // return ended editing: the rest has nowhere to go
    }
    typeRun();
    return true;
}

bool Window::pressKey(Key key) {
    base::MainThreadChecker::check();
    auto keepAlive = sharedView();
    setNeedsDisplay();
    if (key == Key::tab || key == Key::backTab) return focusNextInput(key == Key::tab);
    TextInput* input = editingInput();
    if (!input) return false;
    switch (key) {
        case Key::deleteBackward: input->deleteBackward(); return true;
        case Key::deleteForward: input->deleteForward(); return true;
        case Key::enter: input->returnKeyPressed(); return true;
        case Key::copy:
        case Key::cut: {
            const std::string selected = input->selectedText();
            if (selected.empty() || !clipboard_.setText) return false;
            const auto editing = firstResponder();
            const auto setText = clipboard_.setText;  // the host may set another clipboard meanwhile
            setText(selected);
            // The host's call may have turned the loop: cut removes only what it copied, where it still is.
            if (key == Key::cut && firstResponder() == editing && input->selectedText() == selected) input->deleteBackward();
            return true;
        }
        case Key::paste: return paste();
        default: return input->moveCaret(key);
    }
}

// The host's clipboard call may spin a loop of its own (GLib's does) that turns ours, draws and passes on more
// input. So the text is read before any edit begins and goes where the caret is once it comes; a paste pressed
// meanwhile is counted, not read again, and follows with the same text.
bool Window::paste() {
    if (pastesWaiting_ > 0) {
        ++pastesWaiting_;
        return true;
    }
    if (!clipboard_.text) return false;
    const auto read = clipboard_.text;  // the host may set another clipboard meanwhile
    pastesWaiting_ = 1;
    struct Done {
        int& waiting;
        ~Done() { waiting = 0; }
    } done{pastesWaiting_};
    const std::optional<std::string> text = read();
    const int count = pastesWaiting_;
    if (!text || text->empty()) return false;
    for (int i = 0; i < count; ++i) {
        TextInput* input = editingInput();
        if (!input) return false;
        input->insertText(*text);  // one change: the delegate judges the whole paste
    }
    return true;
}

bool Window::focusNextInput(bool forward) {
    std::vector<View*> inputs;
    collectInputs(*this, inputs);
    if (inputs.empty()) return false;
    // Reading order: top to bottom, then left to right.
    auto place = [this](const View* v) {
        gfx::Rect r = v->convert(v->bounds(), this);
        return std::pair{std::round(r.minY()), r.minX()};
    };
    std::stable_sort(inputs.begin(), inputs.end(), [&](View* a, View* b) { return place(a) < place(b); });
    auto current = std::find(inputs.begin(), inputs.end(), firstResponder().get());
    std::size_t at = current == inputs.end() ? (forward ? inputs.size() - 1 : 0) : current - inputs.begin();
    // Inputs that refuse to begin editing are passed over.
    for (std::size_t step = 1; step <= inputs.size(); ++step) {
        std::size_t next = forward ? (at + step) % inputs.size() : (at + inputs.size() - step) % inputs.size();
        if (inputs[next] == firstResponder().get()) return false;
        if (inputs[next]->becomeFirstResponder()) return true;
    }
    return false;
}

bool Window::scroll(gfx::Point point, double dx, double dy) {
    base::MainThreadChecker::check();
    auto keepAlive = sharedView();
    layoutIfNeeded();
    // Hidden and disabled views take no wheel, as they take no touch; an outer scroll view moves when the inner
    // one is at its end.
    for (auto view = hitTest(point, nullptr); view; view = view->superview()) {
        auto* scrollView = dynamic_cast<ScrollView*>(view.get());
        if (scrollView && scrollView->scrollBy(dx, dy)) return true;
    }
    return false;
}

void Window::resize(gfx::Size size) {
    base::MainThreadChecker::check();
    auto keepAlive = sharedView();
    size = windowSize(size);
    if (size == bounds().size) return;
    const gfx::Rect old = frame();
    setFrame({old.origin, size});
    tellWindowDidResize(*this);
    Keyboard& keyboard = Keyboard::of(*this);
    if (keyboard.isVisible()) keyboard.show();  // along the new bottom edge
    setNeedsDisplay();
    base::NotificationCenter::defaultCenter().post(kDidResizeNotification, keepAlive);
    layoutIfNeeded();
    keepScrollOffsetsInRange(*this);
}

void Window::setHasPhysicalKeyboard(bool has) { Keyboard::of(*this).setPhysical(has); }

bool Window::hasPhysicalKeyboard() const { return Keyboard::of(const_cast<Window&>(*this)).isPhysical(); }

}  // namespace velk::ui
