#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>
#include <velk/gfx/AffineTransform.hpp>
#include <velk/gfx/Color.hpp>
#include <velk/gfx/ContentMode.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/ui/AnimatableState.hpp>
#include <velk/ui/AnimationCurve.hpp>
#include <velk/ui/Layer.hpp>
#include <velk/ui/OutletOwner.hpp>
#include <velk/ui/ViewAnimation.hpp>
#include <velk/ui/layout/ViewLayout.hpp>

namespace velk::gfx {
class Canvas;
}

namespace velk::ui {

template <class T>
class InterfaceClass;

class Event;
class GestureRecognizer;
class LayoutEngine;
class Touch;
class ViewController;
class Window;

using TouchSet = std::vector<std::shared_ptr<Touch>>;

// How a view follows its superview's size changes while it is placed by frame.
enum AutoresizingMask : unsigned {
    kAutoresizingNone = 0,
    kFlexibleLeftMargin = 1 << 0,
    kFlexibleWidth = 1 << 1,
    kFlexibleRightMargin = 1 << 2,
    kFlexibleTopMargin = 1 << 3,
    kFlexibleHeight = 1 << 4,
    kFlexibleBottomMargin = 1 << 5,
};

// A rectangle on screen with subviews, drawn by the Renderer and receiving touches.
// Always held by std::shared_ptr (std::make_shared); subviews are held strongly by their superview.
// Geometry is the phone toolkit's: `bounds` and `center` are the model, `frame` is derived through
// `transform`, which turns the view about its centre.
class VELK_EXPORT View : public base::Object, public OutletOwner, public ViewLayout {
public:
    // Marks a missing width or height in intrinsicContentSize().
    static constexpr double kNoIntrinsicMetric = -1;

    View();
    explicit View(const gfx::Rect& frame);
    ~View() override;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    std::string className() const override { return "View"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<View>& c);
    std::shared_ptr<View> sharedView() const;

    // --- Geometry
    gfx::Rect frame() const;
    // With a non-identity transform only the centre follows the new frame (the size is left as it is).
    void setFrame(const gfx::Rect& frame);
    const gfx::Rect& bounds() const { return bounds_; }
    void setBounds(const gfx::Rect& bounds);
    gfx::Point center() const { return center_; }
    void setCenter(gfx::Point center);
    const gfx::AffineTransform& transform() const { return transform_; }
    void setTransform(const gfx::AffineTransform& transform);

    // Between this view's bounds and another view's (the root's coordinates for none).
    gfx::Point convert(gfx::Point point, const View* to) const;
    gfx::Point convertFrom(gfx::Point point, const View* from) const;
    gfx::Rect convert(const gfx::Rect& rect, const View* to) const;
    gfx::Rect convertFrom(const gfx::Rect& rect, const View* from) const;
    gfx::Point convertToWindow(gfx::Point point) const { return convert(point, nullptr); }
    gfx::Point convertFromWindow(gfx::Point point) const { return convertFrom(point, nullptr); }
    // One step between this view's bounds and its superview's.
    gfx::Point pointToSuperview(gfx::Point point) const;
    gfx::Point pointFromSuperview(gfx::Point point) const;

    // --- Hierarchy
    std::shared_ptr<View> superview() const;
    View* superviewPtr() const { return superview_; }
    // Back to front.
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // The window at the root of this view's tree, if the root is one.
    std::shared_ptr<Window> window() const;
    Window* windowPtr() const;
    // Adding a view that is already a subview brings it to the front.
    void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
    void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    void removeFromSuperview();
    // True for the view itself and anything under it.
    bool isDescendantOf(const View* view) const;

    // --- Hierarchy hooks for subclasses
    virtual void willMoveToSuperview(View* newSuperview);
    virtual void didMoveToSuperview();
    virtual void willMoveToWindow(Window* newWindow);
    virtual void didMoveToWindow();
    virtual void didAddSubview(View& subview);
    virtual void willRemoveSubview(View& subview);

    // --- Identity and look
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Searches this view, then its whole subtree depth-first in subview order.
    std::shared_ptr<View> viewWithTag(int tag) const;
    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
    // The text a person would read on the view (labels, buttons); empty for plain views.
    virtual std::string accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    double alpha() const { return alpha_; }
    void setAlpha(double alpha);
    const gfx::Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const gfx::Color& color);
    // Inherited from the superview when unset; the system blue at the root.
    gfx::Color tintColor() const;
    void setTintColor(std::optional<gfx::Color> color);
    virtual void tintColorDidChange() {}
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool clips) { layer_->masksToBounds = clips; }
    gfx::ContentMode contentMode() const { return contentMode_; }
    void setContentMode(gfx::ContentMode mode);
    Layer& layer() const { return *layer_; }

    // --- Layout
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizingMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    // kNoIntrinsicMetric for a dimension the content does not decide.
    virtual gfx::Size intrinsicContentSize() const;
    void invalidateIntrinsicContentSize();
    // The size that best fits the content within `size`; the current size for plain views.
    virtual gfx::Size sizeThatFits(gfx::Size size) const;
    void sizeToFit();
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Runs the layout pass of this view's whole tree now, when anything in it needs one.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    void setNeedsUpdateConstraints();
    virtual void updateConstraints() {}
    // The engine of the tree rooted here (see LayoutEngine); set on the root, usually the window.
    void setLayoutEngine(std::shared_ptr<LayoutEngine> engine);
    std::shared_ptr<LayoutEngine> layoutEngine() const;
    // The part of the view that the window's safe area does not cover, as insets from each edge.
    virtual gfx::EdgeInsets safeAreaInsets() const;
    gfx::EdgeInsets layoutMargins() const { return layoutMargins_; }
    void setLayoutMargins(const gfx::EdgeInsets& margins);

    // --- Responders
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Called by the window whenever this view gains or loses first-responder status, forced or not.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    // Resigns the first responder when it is this view or under it; `force` ignores a refusal.
    bool endEditing(bool force);
    // The controller whose root view this is, if any; the next responder before the superview.
    std::shared_ptr<ViewController> viewController() const { return viewController_.lock(); }
    // The first object up the responder chain (view, its controller, superview...) that has the selector.
    std::shared_ptr<base::Object> targetForAction(const std::string& selector) const;

    // --- Touches
    virtual std::shared_ptr<View> hitTest(gfx::Point point, const Event* event);
    virtual bool pointInside(gfx::Point point, const Event* event) const;
    // By default a view hands touches it does not handle to its superview.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);
    // True when this view, receiving a touch, keeps an ancestor's recognizer from acting on it.
    virtual bool overridesAncestorGesture(const GestureRecognizer&) const { return false; }
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

    // --- Drawing
    // Draws the view's own content in its bounds; background, border and corners are drawn by the Renderer.
    virtual void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const;
    // Asks the window to tell its host to redraw (Window::kNeedsDisplayNotification at the end of the turn).
    void setNeedsDisplay();

    // --- Animation
    // The changes made in `animations` animate over `duration` after `delay`; the model values change
    // at once and `completion` runs on the main run loop when the time is up.
    static void animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void performWithoutAnimation(const std::function<void()>& changes);
    AnimatableState modelState() const;
    // The values on screen now, in-flight animations applied.
    AnimatableState presentationState() const;
    bool hasAnimations() const;
    // True while the view's own drawing moves with the clock (a spinner, a playing vector animation).
    virtual bool isAnimatingContent() const { return false; }
    void addAnimation(const ViewAnimation& animation);
    void removeAllAnimations();

    // --- Interface files
    // A new view of class T from resources/ui/<class name of T>.json in the framework's bundle.
    // Throws InterfaceFileError when the file, its class or one of its outlets is missing.
    template <class T>
    static std::shared_ptr<T> loadFromNib();
    // Called on every object built from an interface file once all of the file is connected.
    virtual void awakeFromNib() {}

private:
    friend class ViewController;
    friend class Window;

    static std::shared_ptr<base::Object> loadInterfaceObject(const std::type_info& type,
                                                             bool (*isKind)(const base::Object&));
    void willChangeAnimatable(unsigned property);
    void setBoundsSize(gfx::Size size);
    void resizeSubviews(gfx::Size oldSize);
    void markAncestorsForLayout();
    void layoutTree();
    void layoutSubtree();
    void updateConstraintsTree();
    void detachFromSuperview();
    void notifyWillMoveToWindow(Window* window);
    void notifyDidMoveToWindow();
    void handOver(void (View::*method)(const TouchSet&, const Event&), const TouchSet& touches, const Event& event);

    gfx::Rect bounds_;
    gfx::Point center_;
    gfx::AffineTransform transform_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<ViewController> viewController_;

    int tag_ = 0;
    std::string accessibilityIdentifier_;
    std::string accessibilityLabel_;
    bool hidden_ = false;
    double alpha_ = 1;
    gfx::Color backgroundColor_ = gfx::Color::clear();
    std::optional<gfx::Color> tintColor_;
    bool userInteractionEnabled_ = true;
    gfx::ContentMode contentMode_ = gfx::ContentMode::scaleToFill;
    std::unique_ptr<Layer> layer_;

    bool translatesAutoresizingMask_ = true;
    unsigned autoresizingMask_ = kAutoresizingNone;
    void setNeedsLayoutOfScrolledContent();
    // Asks for this view's layoutSubviews on the next pass, leaving the constraints as solved.
    void markForLayout();

    bool needsLayout_ = true;
    bool subtreeNeedsLayout_ = false;
    bool needsSolve_ = true;  // on a tree's root: its constraints need solving on the next pass
    bool needsSizeCheck_ = false;  // on a tree's root: the engine is to tell whether changed intrinsic sizes need one
    bool needsUpdateConstraints_ = false;
    bool subtreeNeedsUpdateConstraints_ = false;
    gfx::EdgeInsets layoutMargins_{8, 8, 8, 8};
    std::shared_ptr<LayoutEngine> layoutEngine_;

    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
    mutable std::vector<ViewAnimation> animations_;
};

template <class T>
std::shared_ptr<T> View::loadFromNib() {
    return std::static_pointer_cast<T>(
        loadInterfaceObject(typeid(T), [](const base::Object& o) { return dynamic_cast<const T*>(&o) != nullptr; }));
}

}  // namespace velk::ui
