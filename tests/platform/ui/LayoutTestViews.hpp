#pragma once
#include <memory>

#include <velk/ui/View.hpp>

namespace velk::ui::testing {

// A view whose content wants a fixed size, as a label's text does.
class SizedView : public View {
public:
    explicit SizedView(gfx::Size size) : size_(size) { setTranslatesAutoresizingMaskIntoConstraints(false); }
    gfx::Size intrinsicContentSize() const override { return size_; }
    void setSize(gfx::Size size) {
        size_ = size;
        invalidateIntrinsicContentSize();
    }

private:
    gfx::Size size_;
};

inline std::shared_ptr<View> constrainedView() {
    auto view = std::make_shared<View>();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

}  // namespace velk::ui::testing
