#include <velk/agent/ScreenPreparation.hpp>

#include <atomic>

#include <velk/agent/HTMLText.hpp>
#include <velk/base/SerialQueue.hpp>
#include <velk/base/Text.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/ui/InterfaceLoader.hpp>

namespace velk {
namespace {

// The chooser, the form and the widgets the form builds itself from.
constexpr const char* kInterfaceFiles[] = {"FeedbackView",   "FeedbackFormViewController", "ViewTextArea",
                                           "ViewTextField",  "ViewSingleSelect",           "ViewPopupDetail",
                                           "InnerCategoryView", "SubCategoryView",          "ViewTakeScreenshot"};
// Icons the screens set from code (the host's bundle may replace the card icons).
constexpr const char* kIcons[] = {"feedback_icon", "bug_icon", "feature_Icon", "close_icon", "radio_off", "radio_on",
                                  "selected_category"};

}  // namespace

void ScreenPreparation::start(double scale) {
    static std::atomic<bool> started{false};
    if (started.exchange(true)) return;
    static base::SerialQueue queue("velk.screens.prepare");
    queue.async([scale] {
        for (const char* name : kInterfaceFiles) ui::InterfaceLoader::prepare(name, scale);
        for (const char* icon : kIcons) {
            if (!gfx::Bundle::main().image(icon, scale)) gfx::Bundle::framework().image(icon, scale);
        }
        // The case tables (the brand's font family is title-cased) and the tag pattern of the chooser's banner.
        base::capitalized("velk");
        stripHTMLTags("<b>velk</b>");
    });
}

}  // namespace velk
