#pragma once
#include <memory>

#include <velk/ui/ScrollViewDelegate.hpp>
#include <velk/ui/View.hpp>
#include <velk/ui/layout/LayoutGuide.hpp>

namespace velk::ui {

class PanGestureRecognizer;

// A view whose content is larger than itself: the content moves under it by the content offset, which
// is its bounds' origin. Constraints between the scroll view's edges and its content size the content.
class ScrollView : public View {
public:
    enum class KeyboardDismissMode { none, onDrag, interactive };

    ScrollView();
    explicit ScrollView(const gfx::Rect& frame);
    ~ScrollView() override;

    std::string className() const override { return "ScrollView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<ScrollView>& c);

    gfx::Size contentSize() const { return contentSize_; }
    void setContentSize(gfx::Size size);
    gfx::Point contentOffset() const { return bounds().origin; }
    // Inside an animation block (or with `animated`) the offset animates; the model value changes at once.
    void setContentOffset(gfx::Point offset, bool animated = false);
    const gfx::EdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(const gfx::EdgeInsets& inset);
    // The insets that bound scrolling: the content inset (no automatic safe-area adjustment).
    gfx::EdgeInsets adjustedContentInset() const { return contentInset_; }
    const gfx::EdgeInsets& scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(const gfx::EdgeInsets& insets) { scrollIndicatorInsets_ = insets; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    KeyboardDismissMode keyboardDismissMode() const { return keyboardDismissMode_; }
    void setKeyboardDismissMode(KeyboardDismissMode mode) { keyboardDismissMode_ = mode; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);
    bool isDragging() const { return dragging_; }

    // Moves the offset by (dx, dy) within the reachable offsets, as a wheel does; true when it moved.
    bool scrollBy(double dx, double dy);
    // The offsets a drag can reach, from the content size, the bounds and the insets.
    gfx::Point minimumContentOffset() const;
    gfx::Point maximumContentOffset() const;

    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    PanGestureRecognizer& panGestureRecognizer() const { return *pan_; }
    // Its content, for constraints between the scroll view and what it contains.
    LayoutGuide& contentLayoutGuide() const { return contentGuide_; }
    // The scroll view's own frame, whatever the content does.
    LayoutGuide& frameLayoutGuide() const { return frameGuide_; }
    LayoutItem* edgesForDescendants() override { return &contentGuide_; }

protected:
    // Subclasses follow the offset (a table places its visible rows).
    virtual void didScroll();

private:
    void handlePan();

    gfx::Size contentSize_;
    gfx::EdgeInsets contentInset_;
    gfx::EdgeInsets scrollIndicatorInsets_;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    KeyboardDismissMode keyboardDismissMode_ = KeyboardDismissMode::none;
    gfx::Point dragStartOffset_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::shared_ptr<PanGestureRecognizer> pan_;
    mutable LayoutGuide contentGuide_;
    mutable LayoutGuide frameGuide_;
};

}  // namespace velk::ui
