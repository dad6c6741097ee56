/*
 * Configures the agent's floating feedback button from a server configuration and forwards the
 * host's public calls. updateAgentDetail stores the host's identifiers and requests the
 * configuration. On the reply's thread, handleConfigResponse preloads the title font and the
 * button's resources, then hops to the main queue. There, applyAgentConfiguration checks the
 * document in order, and showButton either restyles the existing button or builds and places a new
 * one. Notification observers re-place the button on resize and stop a running recording when the
 * application enters the background. The static open, close, hide and show act on AppManager's
 * shared manager, not on the object they are called on.
 */
#include <velk/agent/VelkAgentManager.hpp>

#include <algorithm>
#include <future>
#include <numbers>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/CustomButtonView.hpp>
#include <velk/agent/FeedbackOpener.hpp>
#include <velk/agent/ScreenPreparation.hpp>
#include <velk/agent/UserDefaultManager.hpp>
#include <velk/agent/WindowSnapshot.hpp>
#include <velk/base/Console.hpp>
#include <velk/base/MainThreadChecker.hpp>
#include <velk/base/PageWarmup.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/ScreenRecordCoordinator.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/gfx/FontRegistry.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/ui/Application.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/ShapeLayer.hpp>
#include <velk/ui/Window.hpp>

namespace velk {
namespace {

// Key of the button's title in the server's text table.
constexpr const char* kButtonTitleKey = "velk_main_button_text";
constexpr double kTitledWidth = 84;
constexpr double kTitledHeight = 18;
constexpr double kUntitledSide = 30;
// Where the button's unturned frame starts horizontally, to the left of the window's edge;
// placeButton derives the centre from it.
constexpr double kEdgeX = -30;
constexpr double kTopCornerRadius = 12;
constexpr double kButtonFontSize = 13;

// Every static entry point goes through this manager, the one AppManager holds.
std::shared_ptr<VelkAgentManager> sharedManager() { return AppManager::shared().velkAgentManager; }

// The host's family in medium for the button's title; none keeps the interface file's font.
std::optional<gfx::Font> hostTitleFont(const std::optional<std::string>& family) {
    // The family gets "-Medium" appended, so "Inter" asks for "Inter-Medium" at 13 points; a
    // family that the lookup cannot resolve also yields none.
    return family ? gfx::Font::named(*family + "-Medium", kButtonFontSize) : std::nullopt;
}

}  // namespace

std::string_view VelkAgentManager::rawValue(VelkModule module) {
    switch (module) {
        case VelkModule::BUGS: return "reportBug";
        case VelkModule::FEEDBACK: return "feedback";
        case VelkModule::FEATURE_REQUEST: return "featureFeedback";
    }
    // Reached only for a value outside the three enumerators; the empty view then matches no kind
    // word.
    return {};
}

std::optional<VelkAgentManager::VelkModule> VelkAgentManager::moduleFromRawValue(std::string_view raw) {
    // Matching is exact and case-sensitive: "feedback" gives FEEDBACK, while "Feedback" or any
    // unknown text gives none.
    for (VelkModule module : {VelkModule::BUGS, VelkModule::FEEDBACK, VelkModule::FEATURE_REQUEST}) {
        if (rawValue(module) == raw) {
            return module;
        }
    }
    return std::nullopt;
}

VelkAgentManager::VelkAgentManager() : screenRecord(std::make_shared<ScreenRecordCoordinator>()) {
    // The token goes with the manager, so a manager the host drops leaves no callback behind.
    backgroundObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        ui::Application::kDidEnterBackgroundNotification, [this](const base::Notification&) { appDidEnterBackground(); });
    resizeObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        ui::Window::kDidResizeNotification, [this](const base::Notification& note) {
            // Only resizes of the window this manager currently holds count; notifications from
            // other windows, and any that arrive while mainWindow is empty, are ignored.
            if (auto window = std::dynamic_pointer_cast<ui::Window>(note.object); window && window == mainWindow) {
                windowDidResize(*window);
            }
        });
    // These named actions let controls and timers reach the methods by name; the screenshot
    // actions are registered separately by registerScreenshotActions.
    registerAction("openFeedbackInfo", [this](const std::shared_ptr<base::Object>&) { openFeedbackInfo(); });
    registerAction("appDidEnterBackground", [this](const std::shared_ptr<base::Object>&) { appDidEnterBackground(); });
    registerAction("stopScreenRecordingTimer",
                   [this](const std::shared_ptr<base::Object>&) { stopScreenRecordingTimer(); });
    registerScreenshotActions();
    registerAction("stopScreenRecording", [this](const std::shared_ptr<base::Object>&) { stopScreenRecording(); });
}

VelkAgentManager::~VelkAgentManager() = default;

void VelkAgentManager::updateAgentDetail(std::shared_ptr<ui::Window> keyWindow, bool isDarkTheme, bool isCustomButton,
                                         const std::string& ordId, const std::string& prodId,
                                         const std::string& productVersion, const std::string& endPoint,
                                         const std::string& apiKey, const std::string& fontName,
                                         const std::string& languageCode, Completion completion) {
    // A call off the main thread, or on a manager not owned by a shared pointer, does nothing
    // except report false through the completion on the main queue, so the host always hears back.
    auto self = base::MainThreadChecker::publicEntry("updateAgentDetail") ? sharedSelf("updateAgentDetail") : nullptr;
    if (!self) {
        base::RunLoop::main().async([completion] {
            if (completion) {
                completion(false);
            }
        });
        return;
    }
    // The identifiers are stored before the request goes out, so they stay in place even when the
    // configuration later fails.
    isDark = isDarkTheme;
    // The configuration address is the endpoint text with "/feedback/api/config?" appended as is.
    const std::string requestAddress = endPoint + "/feedback/api/config?";
    stringEndPoint = endPoint;
    stringOrgId = ordId;
    stringProId = prodId;
    stringVersion = productVersion;
    stringApiKey = apiKey;
    AppManager& app = AppManager::shared();
    app.languageCode = languageCode;
    app.fontName = fontName;
    base::console().print("fontName---------" + fontName);
    // The fonts are read only once the reply is in: the request does not share the processor with them, and
    // nothing the agent draws before the reply needs them.
    app.fetchGetAgentInfo(requestAddress, ordId, prodId, apiKey, productVersion, languageCode,
                          [self, isCustomButton, keyWindow, isDarkTheme, completion,
                           owner = std::this_thread::get_id(), fontName,
                           scale = ui::Screen::main().scale()](bool success, base::Value reply) {
                              // The thread id and screen scale are taken on the calling main
                              // thread because this handler runs elsewhere, and the captured self
                              // keeps the manager alive until the reply arrives.
                              self->handleConfigResponse(success, std::move(reply), isCustomButton, keyWindow,
                                                         isDarkTheme, completion, owner, fontName, scale);
                          });
}

void VelkAgentManager::handleConfigResponse(bool success, base::Value reply, bool isCustomButton,
                                            std::shared_ptr<ui::Window> keyWindow, bool isDarkTheme,
                                            Completion completion, std::thread::id fontsOwner,
                                            const std::string& fontFamily, double scale) {
    // Wraps the completion so that an empty one is simply skipped.
    const auto finish = [completion](bool result) {
        if (completion) {
            completion(result);
        }
    };
    auto& loop = base::RunLoop::main();
    if (!success) {
        // A failed fetch reports false on the main queue and changes nothing.
        loop.async([finish] { finish(false); });
        return;
    }
    base::console().print([&] { return "DetailDictionary ------ " + base::describeJSON(reply); });
    // Off the main thread, which places the button with its title font (the file's font is the system family's
    // medium where Inter is installed).
    auto fonts = gfx::FontRegistry::shared().preload(
        [family = fontFamily] {
            // The host's family in medium is tried first; when it cannot be found, the system
            // medium at the same 13 points stands in, so exactly one font is preloaded.
            return std::vector{hostTitleFont(family).value_or(gfx::Font::systemFont(kButtonFontSize, gfx::FontWeight::medium))};
        },
        fontsOwner, scale);
    // Meanwhile the button's file and icon, which the main thread would otherwise read and decode.
    if (isCustomButton) {
        // Runs on this thread while the fonts load, and only for a host that wants the floating
        // button.
        CustomButtonView::prepare(scale);
    }
    // Blocks the reply's thread, not the main one, until the fonts are ready, so the main-queue
    // work below never waits for them.
    fonts.wait();
    // The heap the main thread's next turn allocates from (the library's code was read in with the first window).
    base::PageWarmup::mainHeapTop();
    // Requires the manager to be owned by a shared pointer, which updateAgentDetail already
    // checked through sharedSelf.
    auto self = std::static_pointer_cast<VelkAgentManager>(shared_from_this());
    // The lambda is mutable so that the captured reply can be moved on into
    // applyAgentConfiguration; its result goes to the host's completion.
    loop.async([self, reply = std::move(reply), isCustomButton, keyWindow, isDarkTheme, finish]() mutable {
        finish(self->applyAgentConfiguration(std::move(reply), isCustomButton, keyWindow, isDarkTheme));
    });
}

bool VelkAgentManager::applyAgentConfiguration(base::Value reply, bool isCustomButton,
                                               std::shared_ptr<ui::Window> keyWindow, bool isDarkTheme) {
    auto& console = base::console();
    ConfigurationDocument document(std::move(reply));
    // A reply with nothing in it counts as success and leaves every stored value unchanged.
    if (document.isEmpty()) {
        return true;
    }
    const auto technologies = document.enabledTechnology();
    // A document that names no enabled technologies is handled the same way: true, with nothing
    // applied.
    if (!technologies) {
        return true;
    }
    // When the list exists but lacks the agent's own technology, the configuration turns the
    // button off: an existing button leaves its window, and the call still succeeds.
    if (std::find(technologies->begin(), technologies->end(), ConfigurationDocument::kTechnology) ==
        technologies->end()) {
        console.print("Button Removed");
        if (customButtonView) {
            customButtonView->removeFromSuperview();
        }
        return true;
    }
    std::optional<base::Value> table = document.localeString();
    // Both failures come before any assignment, so a rejected configuration keeps the earlier text
    // table, window and settings.
    if (!table) {
        console.error("The configuration has no \"localeString\" text table; the agent stays unconfigured");
        return false;
    }
    if (!keyWindow) {
        console.error("No key window was given; the agent stays unconfigured");
        return false;
    }
    // The text table is kept twice: one copy in AppManager and one on the manager, from which the
    // button's title is read.
    AppManager::shared().localization = *table;
    localization = std::move(*table);
    mainWindow = std::move(keyWindow);
    showSurvey = document.showNPSPage();
    const bool shown = showButton(document, isCustomButton, isDarkTheme);
    // Moved in last: the button has taken its own copy.
    detailDictionay = std::move(document).release();
    return shown;
}

bool VelkAgentManager::showButton(const ConfigurationDocument& document, bool isCustomButton, bool isDarkTheme) {
    auto& console = base::console();
    if (!isCustomButton) {
        // The host opens the screens itself: everything is kept, only the button is not placed.
        circularViewDuration = document.videoAudioMaxDurationMinutes() * 60;
        return true;
    }
    // Looked up in the table just stored; whether the title is empty later decides the button's
    // size.
    const std::string title = ConfigurationDocument::localizedText(localization, kButtonTitleKey);
    // Restyle only this manager's own button; a button another manager placed gets company.
    if (findButtonView(*mainWindow, kButtonTag) && customButtonView &&
        customButtonView->superviewPtr() == mainWindow.get()) {
        console.print("Button already exist");
        restyleButton(document, title);
        return true;
    }
    console.print("Adding button");
    try {
        addButton(document, title, isDarkTheme);
    } catch (const ui::InterfaceFileError& error) {
        console.error(std::string("The feedback button could not be built: ") + error.what());
        return false;
    }
    return true;
}

void VelkAgentManager::restyleButton(const ConfigurationDocument& document, const std::string& title) {
    // Each part is held weakly, and a part the view no longer has is skipped.
    if (auto button = customButtonView->buttonFeedback.lock()) {
        button->setTitle(title);
    }
    // Both colours come from the document's look-and-feel entries as hex text converted by
    // colorFromHex.
    customButtonView->setBackgroundColor(colorFromHex(document.lookAndFeelColor(ConfigurationDocument::kBgColor)));
    if (auto label = customButtonView->labelFeedback.lock()) {
        label->setTextColor(colorFromHex(document.lookAndFeelColor(ConfigurationDocument::kFgColor)));
    }
    // This copy into the button is what allows applyAgentConfiguration to move the document's
    // contents out afterwards.
    customButtonView->detailDictionay = document.value();
}

void VelkAgentManager::addButton(const ConfigurationDocument& document, const std::string& title, bool isDarkTheme) {
    circularViewDuration = document.videoAudioMaxDurationMinutes() * 60;
    // Any ui::InterfaceFileError raised while the button is built propagates to showButton.
    auto view = ui::View::loadFromNib<CustomButtonView>();
    // Stored before restyleButton is called, because restyleButton works on customButtonView
    // rather than on the local view.
    customButtonView = view;
    restyleButton(document, title);
    auto button = view->buttonFeedback.lock();
    if (auto font = hostTitleFont(AppManager::shared().fontName)) {
        button->titleLabel()->setFont(*font);
    }
    // Titled buttons are 84 by 18 points and untitled ones a 30-point square; both sizes are
    // measured before the quarter turn.
    view->setFrame(title.empty() ? gfx::Rect{0, 0, kUntitledSide, kUntitledSide} : gfx::Rect{0, 0, kTitledWidth, kTitledHeight});
    // Placed before the turn: placeButton sets only the centre from the unturned bounds, and a
    // rotation about the centre leaves the centre where it is.
    placeButton();
    // The view turns a quarter and its label turns back by the same angle, so the label's
    // orientation cancels the view's.
    view->setTransform(gfx::AffineTransform::rotation(std::numbers::pi / 2));
    view->delegate = shared_from_this();
    view->isDark = isDarkTheme;
    if (auto label = view->labelFeedback.lock()) {
        label->setTransform(gfx::AffineTransform::rotation(-std::numbers::pi / 2));
    }
    view->mainWindow = mainWindow;
    view->stringVersion = stringVersion;
    view->stringProId = stringProId;
    view->stringOrgId = stringOrgId;
    // The tag is how findButtonView, viewWithTag, hide, show and window switches find the button.
    view->setTag(kButtonTag);
    mainWindow->addSubview(view);
    auto mask = std::make_shared<ui::ShapeLayer>();
    mask->frame = view->bounds();
    // The mask rounds only the two top corners of the unturned bounds, 12 points each, and is
    // built after the frame is set so it matches the final size.
    mask->path = gfx::Path::roundedRect(view->bounds(), gfx::CornerRadii{kTopCornerRadius, kTopCornerRadius, 0, 0});
    view->layer().mask = mask;
    if (auto icon = view->iconFeedback.lock()) {
        // The icon is hidden on every button built here.
        icon->setHidden(true);
    }
    // After the turn that draws the button: the screens it opens are readied meanwhile, from the configuration
    // the manager then holds (read then, not copied into a turn that has enough to do).
    base::RunLoop::main().async([weak = std::weak_ptr(std::static_pointer_cast<VelkAgentManager>(shared_from_this())),
                                 isDarkTheme, size = mainWindow->bounds().size] {
        // A manager dropped before this turn runs starts nothing; the window's size was captured
        // when the turn was queued.
        if (auto self = weak.lock()) {
            ScreenPreparation::start(self->detailDictionay, isDarkTheme, size, ui::Screen::main().scale());
        }
    });
}

void VelkAgentManager::placeButton() {
    // There is nothing to place before a button is built or while no window is held.
    if (!customButtonView || !mainWindow) {
        return;
    }
    // Its unturned frame starts at kEdgeX, centred vertically; the centre alone places the turned view.
    const gfx::Size size = customButtonView->bounds().size;
    // For a titled button 84 points wide in an 800-point-high window, the centre becomes (12,
    // 400): -30 plus half the width, and half the window's height.
    customButtonView->setCenter({kEdgeX + size.width / 2, mainWindow->frame().height() / 2});
}

void VelkAgentManager::windowDidResize(const ui::Window& window) {
    placeButton();
    if (recorderView) {
        const gfx::Rect box = recorderView->frame();
        // The overlay's origin sits 40 points left of the right edge and 100 points above the
        // middle, and it keeps its size; in a 400 by 800 window the origin becomes (360, 300).
        recorderView->setFrame({window.bounds().width() - 40, window.bounds().height() * 0.5 - 100, box.width(), box.height()});
    }
}

bool VelkAgentManager::findButtonView(const ui::View& view, int tag) {
    for (const auto& subview : view.subviews()) {
        // Only direct subviews are checked, and the tag alone is not enough: the view must also be
        // a CustomButtonView.
        if (subview->tag() == tag && std::dynamic_pointer_cast<CustomButtonView>(subview)) {
            return true;
        }
    }
    return false;
}

void VelkAgentManager::openFeedbackInfo() {
    // Does nothing off the main thread or before a window is held.
    if (!base::MainThreadChecker::publicEntry("openFeedbackInfo") || !mainWindow) {
        return;
    }
    auto self = sharedSelf("openFeedbackInfo");
    if (!self) {
        return;
    }
    // When the configuration yields a single offered type, that kind's form opens directly;
    // otherwise the user picks a kind in the chooser.
    const std::optional<std::string> type = FeedbackOpener::singleOfferedType(detailDictionay);
    if (type) {
        const ConfigurationDocument::Kind* kind = ConfigurationDocument::kindForTypeWord(*type);
        // The snapshot is written before the form covers the window; it may be none, and the form
        // still opens.
        const std::optional<base::URL> snapshot = WindowSnapshot::write(*mainWindow);
        FeedbackOpener::openForm(openingContext(self), kind, snapshot);
    } else {
        FeedbackOpener::openChooser(openingContext(self), true);
    }
}

// self travels in the context so that the opened screens can keep the manager alive.
FeedbackOpener::Context VelkAgentManager::openingContext(std::shared_ptr<VelkAgentManager> self) {
    return {mainWindow, detailDictionay, std::move(self), isDark, stringOrgId, stringProId, stringVersion};
}

void VelkAgentManager::open(VelkModule module) {
    if (!base::MainThreadChecker::publicEntry("open")) {
        return;
    }
    auto manager = sharedManager();
    // Works on the shared manager, and does nothing while that manager holds no window.
    if (!manager->mainWindow) {
        return;
    }
    const ConfigurationDocument::Kind* kind = ConfigurationDocument::kindForKindWord(rawValue(module));
    // A kind that the configuration does not list under its settings key is silently not opened.
    if (!manager->detailDictionay.is_object() || !manager->detailDictionay.contains(kind->settingsKey)) {
        return;
    }
    const std::optional<base::URL> snapshot = WindowSnapshot::write(*manager->mainWindow);
    FeedbackOpener::openForm(manager->openingContext(manager), kind, snapshot);
}

void VelkAgentManager::close() {
    if (!base::MainThreadChecker::publicEntry("close")) {
        return;
    }
    // Dismisses the shared manager's form only when one is held.
    if (auto form = sharedManager()->feedbackFormViewController) {
        form->dismiss();
    }
}

void VelkAgentManager::hide() { setAgentViewsHidden(true); }

void VelkAgentManager::show() { setAgentViewsHidden(false); }

void VelkAgentManager::setAgentViewsHidden(bool hidden) {
    // The operation name passed to the thread check follows the direction, so a misuse is reported
    // as hide or show.
    if (!base::MainThreadChecker::publicEntry(hidden ? "hide" : "show")) {
        return;
    }
    const auto& window = sharedManager()->mainWindow;
    if (!window) {
        return;
    }
    // The floating button and the recording overlay change together; a tag the window does not
    // hold is skipped.
    for (int tag : {kButtonTag, kRecorderTag}) {
        if (auto view = window->viewWithTag(tag)) {
            view->setHidden(hidden);
        }
    }
}

void VelkAgentManager::switchWindow(std::shared_ptr<ui::Window> window) {
    if (!base::MainThreadChecker::publicEntry("switchWindow")) {
        return;
    }
    // The window is taken even when it is empty, which leaves the manager with no window and stops
    // here.
    mainWindow = window;
    if (!window) {
        return;
    }
    auto self = sharedSelf("switchWindow");
    if (!self) {
        return;
    }
    // The button moves on the next main-queue turn, while the overlay and the form below move at
    // once.
    base::RunLoop::main().async([self, window] { self->attachButton(window); });
    if (auto overlay = window->viewWithTag(kRecorderTag)) {
        // An overlay found through the window is taken out and added again directly to the window.
        overlay->removeFromSuperview();
        window->addSubview(overlay);
    }
    // The form is re-added only when it already lies inside the new window, and it then sits
    // directly under the window.
    if (feedbackFormViewController && feedbackFormViewController->isDescendantOf(window.get())) {
        feedbackFormViewController->removeFromSuperview();
        window->addSubview(feedbackFormViewController);
    }
}

void VelkAgentManager::attachButton(const std::shared_ptr<ui::Window>& window) {
    // Set again here; after two quick switches the turns run in order, so the later window ends up
    // held.
    mainWindow = window;
    auto tagged = window->viewWithTag(kButtonTag);
    // Only a window that already holds a view with the button tag gets the manager's button: that
    // view is taken out, and the manager's own button is put in its place.
    if (!tagged || !customButtonView) {
        return;
    }
    tagged->removeFromSuperview();
    customButtonView->setTag(kButtonTag);
    // The button opens its screens in the window it now sits in.
    customButtonView->mainWindow = window;
    window->addSubview(customButtonView);
}

void VelkAgentManager::appDidEnterBackground() {
    if (isRecordingInProgress) {
        // Marked before stopping so that the stop path can tell a background stop from one at the
        // time limit.
        isRecordingInterupted = true;
        stopScreenRecordingTimer();
    }
}

// Returns nothing, so a refusal by the user defaults is not reported to the host.
void VelkAgentManager::setUserDetails(const base::Value& details) { UserDefaultManager::setUserDetails(details); }

void VelkAgentManager::removeUserDetails() { UserDefaultManager::removeUserDetails(); }

void VelkAgentManager::uploadMultipart(const std::string& uploadURL, const std::string& token, const std::string& path,
                                       const std::string& fileName, const std::string& mimeType,
                                       MultipartUpload::Continuation continuation) {
    // stringOrgId, stringProId and stringVersion go with every upload.
    MultipartUpload::upload(uploadURL, token, path, fileName, mimeType, {stringOrgId, stringProId, stringVersion},
                            std::move(continuation));
}

}  // namespace velk
