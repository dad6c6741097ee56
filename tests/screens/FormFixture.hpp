#pragma once
#include <memory>

#include "screens/ScreenFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/base/UserDefaults.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>

namespace velk::testing {

// Report forms opened in the fixture's window as the agent opens them, from the sample configuration or
// a variation of it, with the user details in a temporary file.
class FormFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        base::UserDefaults::setStandardPath(dir.file("defaults.json"));
    }

    // The sample configuration with `patch` merged in (a null removes a key).
    base::Value configWith(const base::Value& patch) const {
        base::Value config = sample;
        config.merge_patch(patch);
        return config;
    }

    // A form built and configured in the window, its deferred steps done.
    std::shared_ptr<FeedbackFormViewController> open(FeedbackType type, const base::Value& config) {
        auto form = build(type, config);
        loop.advance(FeedbackFormViewController::ContentStack::kAttachDelay);
        window->layoutIfNeeded();
        return form;
    }
    std::shared_ptr<FeedbackFormViewController> open(FeedbackType type) { return open(type, sample); }

    // The same, before the main loop's next turn.
    std::shared_ptr<FeedbackFormViewController> build(FeedbackType type, const base::Value& config) {
        auto form = ui::View::loadFromNib<FeedbackFormViewController>();
        form->setFrame(window->bounds());
        window->addSubview(form);
        form->feedbackType = type;
        form->detailDictionay = config;
        form->mainWindow = window;
        form->updateFeedbackForm();
        return form;
    }

    gfx::Rect inWindow(const ui::View& view) const { return view.convert(view.bounds(), nullptr); }

    TempDir dir;
};

}  // namespace velk::testing
