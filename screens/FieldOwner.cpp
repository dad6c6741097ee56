/*
 * Resolves an untyped delegate into a typed owner once, at construction. The first matching cast
 * returns, so at most one of form() and legacy() is non-null.
 */
#include <velk/screens/FieldOwner.hpp>

#include <velk/legacy/FeatureFeedbackView.hpp>
#include <velk/legacy/FeedbackFormView.hpp>
#include <velk/legacy/ReportBugFormView.hpp>
#include <velk/screens/FeedbackFormViewController.hpp>

namespace velk {

FieldOwner::FieldOwner(const std::shared_ptr<base::Object>& delegate) {
    if ((form_ = std::dynamic_pointer_cast<FeedbackFormViewController>(delegate))) return;
    if ((legacy_ = std::dynamic_pointer_cast<FeedbackFormView>(delegate))) return;
    if ((legacy_ = std::dynamic_pointer_cast<ReportBugFormView>(delegate))) return;
    // A miss here leaves both members empty, just as a null delegate does.
    legacy_ = std::dynamic_pointer_cast<FeatureFeedbackView>(delegate);
}

}  // namespace velk
