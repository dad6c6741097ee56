/*
 * Builds one legacy feedback form inside the started agent's window from a settings dictionary,
 * then lets a test submit it and read back either the alert it raised or the last record the
 * server stored. makeForm has to come first, because the other helpers act on a form that is
 * already wired to the agent's manager and window.
 */
#pragma once
#include <memory>
#include <string>

#include "agent/SubmissionFixture.hpp"
#include <velk/legacy/FeatureFeedbackView.hpp>
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk::testing {

// A started agent (the report's receiver) with a legacy form in its window, set up from given settings.
class LegacyFormFixture : public SubmissionFixture {
protected:
    template <class T>
    std::shared_ptr<T> makeForm(const std::string& settingsKey, base::Value settings) {
        // Checks only that the registry can build the type from its class name; the object it
        // builds is dropped, and the form that is used is loaded from the nib.
        auto made = std::dynamic_pointer_cast<T>(ui::ClassRegistry::shared().make(T().className()));
        EXPECT_TRUE(made) << "the registry makes the class by name";
        auto form = ui::View::loadFromNib<T>();
        form->mainWindow = window;
        form->delegate = manager;
        form->detailDictionay = base::Value{{settingsKey, std::move(settings)}};
        // Copies the manager's product identifiers into the form's ProductIdentifiers part, so its
        // records carry the manager's product and org ids.
        static_cast<ProductIdentifiers&>(*form) = *manager;
        window->addSubview(form);
        // updateFeedbackForm reads detailDictionay, so the settings must be in place before this
        // call.
        form->updateFeedbackForm();
        window->layoutIfNeeded();
        return form;
    }

    std::string alertAfterSubmit(LegacyFormView& form) {
        form.submitFeedbackClick();
        base::RunLoop::main().runUntilIdle();
        auto alert = driver.presentedAlert();
        std::string message = alert ? alert->message().value_or("") : "(no alert)";
        // Taps the first action to dismiss the alert, so a later submit in the same test can
        // present its own alert.
        if (alert) driver.tapAlertAction(driver.alertActionTitles().front());
        return message;
    }

    base::Value storedRecord() {
        const auto records = server.records();
        // Gives an empty Value when the server holds no records, and otherwise the most recent
        // one.
        return records.empty() ? base::Value() : records.back().record;
    }

    // Three entries: a named one with four feedback rows, one with rows but no name, and an empty
    // object, so the forms meet entries that lack fields.
    static base::Value categories() {
        return base::Value::array({{{"name", "Crash"}, {"feedbacks", {"On start-up", "While saving", "Later", "Never"}}},
                                   {{"feedbacks", {"Alone"}}},
                                   base::Value::object()});
    }
};

}  // namespace velk::testing
