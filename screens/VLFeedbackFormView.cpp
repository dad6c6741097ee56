/*
 * Creates the const header view in the initializer, then gives it its colour.
 */
#include <velk/screens/VLFeedbackFormView.hpp>

namespace velk {

VLFeedbackFormView::VLFeedbackFormView() : navigationHeaderView(std::make_shared<ui::View>()) {
    navigationHeaderView->setBackgroundColor(gfx::Color::rgba(1, 0.5, 0));
}

}  // namespace velk
