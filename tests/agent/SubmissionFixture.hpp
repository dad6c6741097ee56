#pragma once
#include <memory>
#include <string>

#include "AgentFixture.hpp"
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/ThanksAnimations.hpp>
#include <velk/screens/ViewLoadingIndicator.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/AnimationCache.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::testing {

// A started agent with an open report form, ready to hand reports to the submission pipeline; the thank-you
// animations come from the local server.
class SubmissionFixture : public AgentFixture {
protected:
    // Stands for the open report form: it only counts how often it is told to close.
    class OpenForm : public FeedbackFormViewController {
    public:
        void dismiss() override {
            ++dismissals;
            removeFromSuperview();
        }
        int dismissals = 0;
    };

    void SetUp() override {
        AgentFixture::SetUp();
        ThanksAnimations::setBaseURL(server.baseURL());
        start();
        form->setFrame(window->bounds());
        window->addSubview(form);
        manager->feedbackFormViewController = form;
        manager->stringFeedbackType = "reportBug";
    }

    void TearDown() override {
        ui::AnimationCache::shared().clear();
        manager->feedbackFormViewController.reset();
        manager->viewThanks.reset();
        manager->viewLoadingIndicator.reset();
        AgentFixture::TearDown();
    }

    // A record as the form's view model lays it out.
    static base::Value reportRecord(const std::string& userName = "ada@example.com") {
        return base::Value{{"productRating", 4},
                           {"userName", userName},
                           {"feedbackType", "BUG_REPORT"},
                           {"feedbackCategory", "Crash"},
                           {"prodId", "prod-1"},
                           {"orgId", "org-1"},
                           {"version", "2.0"},
                           {"platformOs", "iOS"},
                           {"feedbackMedia", {{"image", ""}, {"video", ""}, {"file", ""}, {"audio", ""}}},
                           {"feedbackComments", {{"generalComment", "It broke"}, {"standardFeedback", {"On start-up"}}}},
                           {"userDetails", ""},
                           {"contextDetails", ""},
                           {"pageURL", ""}};
    }

    // Waits until the record post's answer has reached the main queue (its log send is the sign).
    bool waitForRecordPostEnd(std::size_t posts = 1) {
        const bool logged =
            waitUntil([&] { return server.requests(devserver::Route::logger).size() >= posts; });
        net::URLSession::shared().callbackQueue().sync([] {});
        base::RunLoop::main().runUntilIdle();
        return logged;
    }

    // Waits for the failure alert and gives its message.
    std::string waitForAlert() {
        if (!waitUntil([&] { return driver.presentedAlert() != nullptr; })) {
            return "(no alert)";
        }
        return driver.presentedAlert()->message().value_or("");
    }

    std::string failureMessage() const { return localizedText("velk_api_exception_error"); }
    std::string localizedText(const std::string& key) const {
        return ConfigurationDocument::localizedText(manager->localization, key);
    }

    bool indicatorShown() const { return isInWindow(manager->viewLoadingIndicator); }
    bool thanksShown() const { return isInWindow(manager->viewThanks); }
    bool isInWindow(const std::shared_ptr<ui::View>& view) const {
        return view && view->isDescendantOf(window.get());
    }

    // A file of these bytes in the documents folder; its path.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = files.file(name);
        EXPECT_TRUE(base::FileManager::defaultManager().write(path, bytes));
        return path;
    }

    std::shared_ptr<OpenForm> form = std::make_shared<OpenForm>();
    ui::testing::Driver driver{window, loop.clock()};
};

}  // namespace velk::testing
