#pragma once
#include <memory>

#include <velk/base/Object.hpp>

namespace velk {

class FeedbackFormViewController;
class LegacyFormView;

// Who a field widget or chip works for, found behind its untyped delegate by testing classes in a fixed
// order: the report form first, then the legacy form views FeedbackFormView, ReportBugFormView and
// FeatureFeedbackView. Any other delegate is no owner: the widget tells it nothing.
class FieldOwner {
public:
    explicit FieldOwner(const std::shared_ptr<base::Object>& delegate);

    const std::shared_ptr<FeedbackFormViewController>& form() const { return form_; }
    const std::shared_ptr<LegacyFormView>& legacy() const { return legacy_; }

private:
    std::shared_ptr<FeedbackFormViewController> form_;
    std::shared_ptr<LegacyFormView> legacy_;
};

}  // namespace velk
