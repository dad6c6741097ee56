// velk-gtk-host: the README's GTK 3 host, run as it stands: GLib's main loop turns the agent's, and a drawing area
// shows the agent's window over the host's own widget, passing on the mouse, keyboard focus, typed text, keys, the
// wheel and size. The README's GTK blocks stand here word for word (tests/gtk-host checks it). It starts a local
// feedback server and answers the SDL host's test channel on standard input and output.
//   velk-gtk-host [--store DIR]
#include <gtk/gtk.h>

#include <cmath>
#include <iostream>
#include <string>
#include <utility>

#include "TestChannel.hpp"
#include "devserver/DevServer.hpp"
#include <velk/agent/AppManager.hpp>
#include <velk/agent/VelkAgent.hpp>
#include <velk/screens/ThanksAnimations.hpp>

// The agent's window, shared by every GTK callback below; it is created in `main` and reset before
// exit.
std::shared_ptr<velk::ui::Window> window;
// The input method context created in `connect`; its "commit" signal delivers the typed text.
GtkIMContext* im = nullptr;
// The one drag in progress: set on a press that lands on the agent's views, updated on motion,
// cleared on release. Motion and release are ignored while it is null.
std::shared_ptr<velk::ui::Touch> touch;
// Kept so the host content provider can draw the host's widgets into the agent's picture.
GtkWidget* hostContent = nullptr;

guint timer = 0;                                     // the turn waiting for due work; main thread only

// Called both as an idle source (argument null) and as the timer (argument 1). Returning
// G_SOURCE_REMOVE means neither repeats, so at most one timer is pending at a time.
gboolean turn(gpointer byTimer) {
    if (timer && !byTimer) g_source_remove(timer);   // woken first: the timer is set anew below
    timer = 0;
    auto& loop = velk::base::RunLoop::main();
    loop.runOnce();                                  // runs what is due, lays the windows out
    // The delay is rounded up to whole milliseconds so the timer never fires before the work is
    // due: 0.0012 s becomes 2 ms.
    if (auto wait = loop.timeUntilNextWork())        // none: nothing until woken
        timer = g_timeout_add(guint(std::ceil(*wait * 1000)), turn, GINT_TO_POINTER(1));
    return G_SOURCE_REMOVE;
}

// The host's own screen: a coloured header, then ordinary widgets, which paint nothing behind themselves.
GtkWidget* notesScreen() {
    // A 64-pixel-high drawing area that fills itself with one solid colour.
    GtkWidget* header = gtk_drawing_area_new();
    gtk_widget_set_size_request(header, -1, 64);
    g_signal_connect(header, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) {
        cairo_set_source_rgb(cr, 0xC0 / 255.0, 0x30 / 255.0, 0x8A / 255.0);
        cairo_paint(cr);
        return FALSE;
    }), nullptr);
    // Children are stacked vertically with 12 pixels between them; the labels and the button are
    // left-aligned with a 16-pixel start margin.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_box_pack_start(GTK_BOX(box), header, FALSE, FALSE, 0);
    for (const char* title : {"Groceries", "Ideas for the garden"}) {
        GtkWidget* label = gtk_label_new(title);
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_widget_set_margin_start(label, 16);
        gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    }
    GtkWidget* button = gtk_button_new_with_label("New note");
    gtk_widget_set_halign(button, GTK_ALIGN_START);
    gtk_widget_set_margin_start(button, 16);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    return box;
}

void connect(GtkWidget* area) {
    // A multicontext follows whichever input method the user has selected.
    im = gtk_im_multicontext_new();
    // The area must be able to take focus, or key presses would not reach it.
    gtk_widget_set_can_focus(area, TRUE);
    // Motion is only asked for while button 1 is held, which is the only time a drag is in
    // progress.
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_BUTTON1_MOTION_MASK |
                                    GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK | GDK_SMOOTH_SCROLL_MASK);
    // The input method needs the area's GdkWindow, which exists only after realization, so it is
    // attached here and focus is taken at the same time.
    g_signal_connect(area, "realize", G_CALLBACK(+[](GtkWidget* area, gpointer) {
        gtk_im_context_set_client_window(im, gtk_widget_get_window(area));
        gtk_widget_grab_focus(area); }), nullptr);
    g_signal_connect(area, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
        gtk_im_context_focus_in(im); return FALSE; }), nullptr);
    g_signal_connect(area, "focus-out-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean {
        gtk_im_context_focus_out(im); return FALSE; }), nullptr);
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
        // The snapshot is the host's picture with the agent's views drawn over it; the image must
        // stay alive until the surface wrapping its bytes is destroyed.
        const velk::gfx::Image frame = window->snapshot();                // the host's picture under the agent's views
        cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<unsigned char*>(frame.bytes()),
            CAIRO_FORMAT_ARGB32, frame.pixelWidth(), frame.pixelHeight(), frame.stride());
        // The frame is in pixels and the area in points: with scale 2, a 780-pixel-wide frame is
        // painted into 390 points.
        cairo_scale(cr, 1 / frame.scale(), 1 / frame.scale());
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(surface);
        // Returning TRUE ends the "draw" signal here; the redraw counter connected in `main` runs
        // before this handler.
        return TRUE;
    }), nullptr);
    g_signal_connect(area, "button-press-event", G_CALLBACK(+[](GtkWidget* area, GdkEventButton* event, gpointer) -> gboolean {
        // Focus is taken even for presses that go on to the host's widgets.
        gtk_widget_grab_focus(area);                                      // keys come here from now on
        // Only single presses of the first button start a drag; double-click events
        // (GDK_2BUTTON_PRESS) and other buttons fall through.
        if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
        const auto hit = window->hitTest({event->x, event->y}, nullptr);
        // Returning FALSE lets GTK propagate the press up to the parent window's handler, which
        // reports it as a host press.
        if (!hit || hit == window || hit == window->rootViewController()->view()) return FALSE;  // the host's widgets
        touch = std::make_shared<velk::ui::Touch>(velk::gfx::Point{event->x, event->y}, velk::ui::TouchPhase::began,
                                                  velk::base::RunLoop::main().clock().now());
        window->sendEvent(velk::ui::Event(touch));
        return TRUE;
    }), nullptr);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventMotion* event, gpointer) -> gboolean {
        if (!touch) return FALSE;
        touch->update({event->x, event->y}, velk::ui::TouchPhase::moved, velk::base::RunLoop::main().clock().now());
        window->sendEvent(velk::ui::Event(touch));
        return TRUE;
    }), nullptr);
    g_signal_connect(area, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer) -> gboolean {
        if (!touch || event->button != 1) return FALSE;
        touch->update({event->x, event->y}, velk::ui::TouchPhase::ended, velk::base::RunLoop::main().clock().now());
        // `std::exchange` hands the ended touch to the event and clears `touch`, so later motion
        // is ignored until the next press.
        window->sendEvent(velk::ui::Event(std::exchange(touch, nullptr)));
        return TRUE;
    }), nullptr);
    g_signal_connect(im, "commit", G_CALLBACK(+[](GtkIMContext*, char* text, gpointer) {
        window->insertText(text); }), nullptr);                            // UTF-8; composed characters whole
    g_signal_connect(area, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer) -> gboolean {
        // Keys the input method takes come back as text through "commit"; only keys it lets pass
        // are mapped below.
        if (gtk_im_context_filter_keypress(im, event)) return TRUE;       // text: through "commit"
        // Each mapped key returns what `pressKey` returns, so an unhandled key can still reach
        // other widgets.
        if (event->keyval == GDK_KEY_BackSpace) return window->pressKey(velk::ui::Key::deleteBackward);
        if (event->keyval == GDK_KEY_Return) return window->pressKey(velk::ui::Key::enter);
        if (event->keyval == GDK_KEY_Tab) return window->pressKey(velk::ui::Key::tab);
        if (event->keyval == GDK_KEY_ISO_Left_Tab) return window->pressKey(velk::ui::Key::backTab);  // Shift+Tab
        if (event->keyval == GDK_KEY_v && (event->state & GDK_CONTROL_MASK)) return window->pressKey(velk::ui::Key::paste);
        return FALSE;                        // likewise Delete, arrows, Home, End, Ctrl+A, Ctrl+C, Ctrl+X
    }), nullptr);
    g_signal_connect(area, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* event, gpointer) -> gboolean {
        // For a smooth scroll the deltas come from the event; for discrete wheel directions they
        // are replaced below.
        double dx = event->delta_x;                                       // GDK_SCROLL_SMOOTH: a touchpad, XInput 2
        double dy = event->delta_y;
        switch (event->direction) {                                       // a wheel's notch, where smooth is not had
            case GDK_SCROLL_UP: dy = -1; break;
            case GDK_SCROLL_DOWN: dy = 1; break;
            case GDK_SCROLL_LEFT: dx = -1; break;
            case GDK_SCROLL_RIGHT: dx = 1; break;
            default: break;
        }
        // Both deltas are multiplied by 40: one notch down gives dy = 1, scrolled as 40.
        return window->scroll({event->x, event->y}, dx * 40, dy * 40);
    }), nullptr);
    // The agent's window follows the area's allocated size, in points.
    g_signal_connect(area, "size-allocate", G_CALLBACK(+[](GtkWidget*, GtkAllocation* allocation, gpointer) {
        window->resize({double(allocation->width), double(allocation->height)}); }), nullptr);
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    // The run loop may call this from any thread; `g_idle_add` can be called from any thread and
    // schedules `turn` on GTK's main loop.
    velk::base::RunLoop::main().setWakeUpHandler([] { g_idle_add(turn, nullptr); });  // any thread
    std::string store = "gtk-host-store";
    // Only no arguments or exactly "--store DIR" are accepted; anything else prints the usage and
    // exits with 2.
    if (argc == 3 && std::string(argv[1]) == "--store") store = argv[2];
    else if (argc != 1) {
        std::cerr << "usage: " << argv[0] << " [--store DIR]\n";
        return 2;
    }
    // The agent's own lines go to standard error; standard output carries the test channel's answers.
    velk::base::console().setHandler([](velk::base::Console::Level level, std::string_view line) {
        std::cerr << (level == velk::base::Console::Level::error ? "agent error: " : "agent: ") << line << '\n';
    });
    velk::devserver::DevServer::Options serverOptions;
    serverOptions.storeDir = store;
    velk::devserver::DevServer server(serverOptions);
    // Without the server the agent would have nothing to talk to, so the program exits with 1.
    if (!server.start()) {
        std::cerr << "The local feedback server did not start: " << server.errorMessage() << "\n";
        return 1;
    }
    // Both base URLs point at the local server before the agent is started.
    velk::AppManager::shared().setLoggerBaseURL(server.baseURL());
    velk::ThanksAnimations::setBaseURL(server.baseURL());

    GtkWindow* parent = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(parent, "VelkAgent GTK host");
    gtk_window_set_default_size(parent, 390, 844);
    g_signal_connect(parent, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // A press the agent's views do not take reaches the host's own screen.
    g_signal_connect(parent, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer) {
        // Prints the press, rounded to whole points, on standard output, and returns TRUE to stop
        // it there.
        std::cout << "host press " << std::lround(event->x) << " " << std::lround(event->y) << std::endl;
        return TRUE;
    }), nullptr);
    hostContent = notesScreen();
    GtkWidget* area = gtk_drawing_area_new();
    // `hostContent` is the overlay's main child, and the drawing area lies over it and paints the
    // full snapshot, including the host's picture.
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), hostContent);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), area);
    gtk_container_add(GTK_CONTAINER(parent), overlay);

    // The screen's scale follows GTK's scale factor, and its size matches the window's default
    // size in points.
    velk::ui::Screen::main().setScale(gtk_widget_get_scale_factor(GTK_WIDGET(parent)));
    velk::ui::Screen::main().setSize({390, 844});
    window = std::make_shared<velk::ui::Window>(velk::gfx::Rect{0, 0, 390, 844});  // points
    window->setRootViewController(std::make_shared<velk::ui::ViewController>());
    window->makeKeyAndVisible();
    window->setHasPhysicalKeyboard(true);
    window->setClipboard({[](const std::string& text) {
                              gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), -1);
                          },
                          []() -> std::optional<std::string> {  // waits in a nested loop, which turns the agent's
                              // The returned string is owned by the caller: it is copied, then
                              // freed with `g_free`.
                              gchar* text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
                              if (!text) return std::nullopt;
                              std::string copy = text;
                              g_free(text);
                              return copy;
                          }});
    window->setHostContentProvider([] {
        // The picture is sized in pixels by rounding up: 390 x 844 points at scale 2 give 780 x
        // 1688; at scale 1.5 a 391-point width gives ceil(586.5) = 587.
        const double scale = window->pictureScale();                      // lower only for a huge window
        const velk::gfx::Size size = window->bounds().size;                // follows resizes
        velk::gfx::Image screen(int(std::ceil(size.width * scale)), int(std::ceil(size.height * scale)), scale);
        // Cairo draws straight into the image's bytes; the context and surface are destroyed
        // before the image is returned.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(screen.mutableBytes(), CAIRO_FORMAT_ARGB32,
                                                                       screen.pixelWidth(), screen.pixelHeight(), screen.stride());
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        GtkWidget* toplevel = gtk_widget_get_toplevel(hostContent);        // the window's background, as on screen
        // The toplevel's background is painted first because the host's widgets paint nothing
        // behind themselves.
        gtk_render_background(gtk_widget_get_style_context(toplevel), cr, 0, 0, size.width, size.height);
        gtk_widget_draw(hostContent, cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return screen;
    });
    int redraws = 0;  // counted before the README's "draw" handler, which ends the signal
    // The count is passed as a pointer to the local `redraws`, which stays alive while `gtk_main`
    // runs.
    g_signal_connect(area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) {
        ++*static_cast<int*>(count);
        return FALSE;
    }), &redraws);
    connect(area);
    g_signal_connect(parent, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* event, gpointer) {
        // Minimised or withdrawn puts the agent in the background; any other state change brings
        // it to the foreground.
        if (event->new_window_state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN))
            velk::ui::Application::shared().enterBackground();
        else
            velk::ui::Application::shared().enterForeground();
        return FALSE;
    }), nullptr);
    velk::ui::PickingService::shared().setHandler(
        [parent](const velk::ui::PickingService::Request& request, velk::ui::PickingService::Answer answer) {
            // A native file chooser titled "Attach", parented to the host window, with no custom
            // button labels.
            GtkFileChooserNative* dialog =
                gtk_file_chooser_native_new("Attach", parent, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
            gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), request.allowsMultipleSelection);
            if (!request.fileExtensions().empty()) {
                GtkFileFilter* filter = gtk_file_filter_new();
                for (const std::string& extension : request.fileExtensions())
                    gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
                gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
            }
            g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                // The answer was moved to the heap as the signal's data; the unique_ptr takes it
                // back so it is deleted once called.
                std::unique_ptr<velk::ui::PickingService::Answer> answer(static_cast<velk::ui::PickingService::Answer*>(data));
                // Left empty when the dialog is not accepted, which tells the agent the pick was
                // cancelled.
                std::optional<std::vector<velk::base::URL>> picked;    // none: cancelled
                if (response == GTK_RESPONSE_ACCEPT) {
                    picked.emplace();
                    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
                    for (GSList* file = files; file; file = file->next)
                        picked->push_back(velk::base::URL::fileURL(static_cast<char*>(file->data)));
                    // Each file name is freed with `g_free`, along with the list.
                    g_slist_free_full(files, g_free);
                }
                (*answer)(std::move(picked));
                // The dialog is released only after the answer has been given.
                g_object_unref(dialog);
            }), new velk::ui::PickingService::Answer(std::move(answer)));
            gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
        });
    // Each needs-display notification from this window queues a redraw of the area; `token` keeps
    // the observer for the length of `main`.
    auto token = velk::base::NotificationCenter::defaultCenter().addObserver(
        velk::ui::Window::kNeedsDisplayNotification,
        [area](const velk::base::Notification&) { gtk_widget_queue_draw(area); }, window);
    // The test channel gets the window, the redraw count and snapshots; its quit callback leaves
    // `gtk_main`.
    TestChannel channel({window, [&redraws] { return redraws; }, [] { return window->snapshot(); }}, [] { gtk_main_quit(); });

    velk::Manager().updateAgentDetail(window, false, true, "gtk-org", "gtk-notes", "1.0", server.baseURL(),
                                      velk::devserver::kSampleAPIKey, "Inter", "en",
                                      [](bool started) { std::cout << "started " << started << std::endl; });
    gtk_widget_show_all(GTK_WIDGET(parent));
    // One idle turn makes the agent's loop run once as soon as GTK's loop starts.
    g_idle_add(turn, nullptr);
    gtk_main();
    // Once GTK's loop has ended, the wake-up handler is cleared so no idle source is added, the
    // pending timer is removed and the window is released.
    velk::base::RunLoop::main().setWakeUpHandler({});
    if (timer) g_source_remove(timer);
    window.reset();
    return 0;
}
