#include <velk/agent/ScreenPreparation.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/HTMLText.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/base/Text.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Renderer.hpp>

namespace velk {
namespace {

// The chooser, the form and the widgets the form builds itself from.
constexpr const char* kInterfaceFiles[] = {"FeedbackView",   "FeedbackFormViewController", "ViewTextArea",
                                           "ViewTextField",  "ViewSingleSelect",           "ViewPopupDetail",
                                           "InnerCategoryView", "SubCategoryView",          "ViewTakeScreenshot"};
// Icons the screens set from code (the host's bundle may replace the card icons).
constexpr const char* kIcons[] = {"feedback_icon", "bug_icon", "feature_Icon", "close_icon", "radio_off", "radio_on",
                                  "selected_category"};

// Draws a screen's texts and images one per turn of the main run loop, then lets the screen go.
class Warmer : public std::enable_shared_from_this<Warmer> {
public:
    Warmer(std::shared_ptr<ui::View> screen, double scale, std::function<void()> then = {})
        : screen_(std::move(screen)), scale_(scale), then_(std::move(then)) {
        collect(screen_);
    }

    void next() {
        if (drawn_ >= views_.size()) {
            if (then_) base::RunLoop::main().async(std::exchange(then_, nullptr));
            return;
        }
        const auto& view = views_[drawn_++];
        if (view->bounds().width() > 0 && view->bounds().height() > 0) ui::Renderer::render(*view, scale_);
        base::RunLoop::main().async([self = shared_from_this()] { self->next(); });
    }

private:
    void collect(const std::shared_ptr<ui::View>& view) {
        if (view->isHidden()) return;
        if (view->subviews().empty() || dynamic_cast<ui::Label*>(view.get()) ||
            dynamic_cast<ui::ImageView*>(view.get()) || dynamic_cast<ui::Button*>(view.get())) {
            views_.push_back(view);
            return;
        }
        for (const auto& sub : view->subviews()) collect(sub);
    }

    std::shared_ptr<ui::View> screen_;
    double scale_;
    std::function<void()> then_;
    std::vector<std::shared_ptr<ui::View>> views_;
    std::size_t drawn_ = 0;
};

// The report form as it opens over the chooser; its fields attach a moment after it is built.
void warmForm(base::Value configuration, gfx::Size size, double scale) {
    // Its message is HTML, whose reader loads when a user first sees such text, not ahead.
    if (auto settings = configuration.find(std::string(ConfigurationDocument::kFeedbackSettings));
        settings != configuration.end() && settings->is_object()) {
        settings->erase(std::string(ConfigurationDocument::kDialogMsg));
    }
    auto form = ui::View::loadFromNib<FeedbackFormViewController>();
    form->setFrame({0, 0, size.width, size.height});
    form->detailDictionay = std::move(configuration);
    form->updateFeedbackForm();
    base::RunLoop::main().asyncAfter(FeedbackFormViewController::ContentStack::kAttachDelay * 2, [form, scale] {
        form->layoutIfNeeded();
        std::make_shared<Warmer>(form, scale)->next();
    });
}

void warmChooser(base::Value configuration, bool isDark, gfx::Size size, double scale) {
    configuration.erase(std::string(ConfigurationDocument::kLogo));  // nothing is fetched for a screen never shown
    auto chooser = ui::View::loadFromNib<FeedbackView>();
    chooser->setFrame({0, 0, size.width, size.height});
    chooser->detailDictionay = configuration;
    chooser->isDark = isDark;
    chooser->updateFeedbackView();
    chooser->layoutIfNeeded();
    std::make_shared<Warmer>(chooser, scale, [configuration, size, scale] {
        try {
            warmForm(configuration, size, scale);
        } catch (const std::exception&) {
            // A form that cannot be built says so when it is opened.
        }
    })->next();
}

}  // namespace

void ScreenPreparation::start(const base::Value& configuration, bool isDark, gfx::Size size, double scale) {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    static base::SerialQueue queue("velk.screens.prepare");
    queue.async([configuration, isDark, size, scale] {
        for (const char* name : kInterfaceFiles) ui::InterfaceLoader::prepare(name, scale);
        for (const char* icon : kIcons) {
            if (!gfx::Bundle::main().image(icon, scale)) gfx::Bundle::framework().image(icon, scale);
        }
        // The case tables (the brand's font family is title-cased) and the tag pattern of the chooser's banner.
        base::capitalized("velk");
        stripHTMLTags("<b>velk</b>");
        base::RunLoop::main().async([configuration, isDark, size, scale] {
            try {
                warmChooser(configuration, isDark, size, scale);
            } catch (const std::exception&) {
                // A chooser that cannot be built says so when it is opened.
            }
        });
    });
}

}  // namespace velk
