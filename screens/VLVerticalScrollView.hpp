#pragma once
#include <memory>
#include <string>

#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {

// Carries one content view inside a scroll view and makes that scroll view scroll vertically only: once
// placed, it pins itself to the scroll view's edges (which sizes the scrollable area) and fixes the content's
// width to the scroll view's. Not a scroll view itself.
template <class Content>
class VLVerticalScrollView : public ui::View {
public:
    // How long after it is made the container looks for its scroll view; the creator adds it before then.
    static constexpr double kAttachDelay = 0.02;

    // The container for `content`; it pins itself to its superview shortly after (the wait holds it).
    static std::shared_ptr<VLVerticalScrollView> make(std::shared_ptr<Content> content,
                                                      const gfx::EdgeInsets& contentPadding = {}) {
        auto made = std::make_shared<VLVerticalScrollView>(std::move(content), contentPadding);
        base::RunLoop::main().asyncAfter(kAttachDelay, [made] { made->constrainToSuperview(); });
        return made;
    }

    // As an interface file makes it: a new empty content, no padding, never pinned to a superview.
    VLVerticalScrollView() : VLVerticalScrollView(std::make_shared<Content>(), {}) {}
    VLVerticalScrollView(std::shared_ptr<Content> content, const gfx::EdgeInsets& contentPadding)
        : content(std::move(content)), contentPadding(contentPadding) {
        setupView();
    }

    std::string className() const override { return "VLVerticalScrollView"; }

    const std::shared_ptr<Content> content;
    const gfx::EdgeInsets contentPadding;

private:
    void setupView() {
        auto wrapper = std::make_shared<ui::View>();
        wrapper->setBackgroundColor(gfx::Color::clear());
        wrapper->addSubview(content);
        addSubview(wrapper);
        ui::LayoutHelper::pinEdgesToSuperview(*wrapper);
        setInsetsLayoutMarginsFromSafeArea(false);
        // Weaker than the content's own width and compression resistance: the content keeps its size.
        ui::LayoutHelper::pinEdgesToSuperview(*content, contentPadding, std::nullopt, ui::kLayoutPriorityDefaultLow);
    }

    void constrainToSuperview() {
        setInsetsLayoutMarginsFromSafeArea(false);
        auto superview = superviewPtr();
        if (!superview) {
            return;
        }
        ui::LayoutHelper::pinEdgesToSuperview(*this);
        // Follows the scroll view's width as the window resizes, rather than keeping the width it had here.
        auto* scrollView = dynamic_cast<ui::ScrollView*>(superview);
        const ui::LayoutDimension width = scrollView ? scrollView->frameLayoutGuide().widthAnchor() : superview->widthAnchor();
        content->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->widthAnchor().constraintEqualTo(width)->setActive(true);
    }
};

}  // namespace velk
