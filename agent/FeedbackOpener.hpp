#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>
#include <velk/base/URL.hpp>
#include <velk/base/Value.hpp>

namespace velk::ui {
class Window;
}

namespace velk {

// Where the floating button's tap and the manager's openers meet the feedback screens: which screen a
// configuration opens, and opening the report form or the kind chooser in a window.
class VELK_EXPORT FeedbackOpener {
public:
    // What a screen is opened with.
    struct Context {
        std::shared_ptr<ui::Window> window;
        base::Value detailDictionay;
        std::shared_ptr<base::Object> delegate;  // the agent manager
        bool isDark = false;
        std::string stringOrgId;
        std::string stringProId;
        std::string stringVersion;
    };

    // The entry of "feedbackTypes" when it offers exactly one kind; none for zero, several or no list.
    static std::optional<std::string> singleOfferedType(const base::Value& configuration);
    // Whether a kind's settings ask for the window snapshot ("defaultScreenshot").
    static bool wantsDefaultScreenshot(const base::Value& configuration, const ConfigurationDocument::Kind* kind);

    // Opens the report form of the kind (general feedback for none) with the snapshot attached when given.
    static void openForm(const Context& context, const ConfigurationDocument::Kind* kind,
                         const std::optional<base::URL>& snapshot);
    // Opens the kind chooser, sliding it in or placing it at once.
    static void openChooser(const Context& context, bool animated);
};

}  // namespace velk
