/*
 * Registers each agent screen and widget class under its name in the shared UI class registry, and
 * has the capture and survey groups register their own classes from inside the same call. A
 * namespace-scope constant runs registerAll while this file's statics are initialized, so the
 * registry is filled before main starts. The empty extern "C" anchor function gives the link
 * options a symbol to ask for, which keeps this object file, and so the registration, in the
 * program.
 */
#include <velk/agent/AgentClasses.hpp>

#include <velk/agent/CustomButtonView.hpp>
#include <velk/capture/CaptureClasses.hpp>
#include <velk/legacy/FeatureFeedbackView.hpp>
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/screens/CategoriesView.hpp>
#include <velk/screens/CellPopup.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/screens/FileAttachmentView.hpp>
#include <velk/screens/InnerCategoryView.hpp>
#include <velk/screens/SubCategoryView.hpp>
#include <velk/screens/ViewLoadingIndicator.hpp>
#include <velk/screens/ViewPopupDetail.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/screens/ViewThanks.hpp>
#include <velk/survey/SurveyClasses.hpp>
#include <velk/ui/ClassRegistry.hpp>

namespace velk {

void AgentClasses::registerAll() {
    auto& registry = ui::ClassRegistry::shared();
    registry.add<CategoriesView>("CategoriesView");
    registry.add<CellPopup>("CellPopup");
    registry.add<CustomButtonView>("CustomButtonView");
    CaptureClasses::registerAll();
    registry.add<FeatureFeedbackView>("FeatureFeedbackView");
    registry.add<FeedbackFormView>("FeedbackFormView");
    registry.add<FeedbackFormViewController>("FeedbackFormViewController");
    registry.add<FeedbackView>("FeedbackView");
    registry.add<FileAttachmentView>("FileAttachmentView");
    registry.add<InnerCategoryView>("InnerCategoryView");
    registry.add<ReportBugFormView>("ReportBugFormView");
    registry.add<SubCategoryView>("SubCategoryView");
    registry.add<ViewLoadingIndicator>("ViewLoadingIndicator");
    registry.add<ViewPopupDetail>("ViewPopupDetail");
    registry.add<ViewSingleSelect>("ViewSingleSelect");
    registry.add<ViewTextArea>("ViewTextArea");
    registry.add<ViewTextField>("ViewTextField");
    registry.add<ViewThanks>("ViewThanks");
    SurveyClasses::registerAll();
}

namespace {
// The comma expression runs registerAll for its side effect and still gives the constant a value,
// so registration is part of initializing this file's statics; the value is never read.
const bool registered = (AgentClasses::registerAll(), true);
}  // namespace

}  // namespace velk

// Empty on purpose: asking for this symbol at link time pulls this object file in, and the static
// registration above comes with it.
extern "C" void velk_agent_classes_anchor() {}
