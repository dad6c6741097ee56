#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk/base/Export.hpp>
#include <velk/base/Object.hpp>
#include <velk/ui/OutletOwner.hpp>

namespace velk::ui {

template <class T>
class InterfaceClass;

class View;

// Manages one screen's view: loads it lazily, reports its appearance and presents other controllers
// modally over the whole window.
class VELK_EXPORT ViewController : public base::Object, public OutletOwner {
public:
    enum class ModalPresentationStyle { automatic, fullScreen, overFullScreen };
    // How long animated presentations and dismissals take.
    static constexpr double kTransitionDuration = 0.3;
    // Builds the controller's view, connecting outlets to the controller (set by interface files).
    using ViewLoader = std::function<std::shared_ptr<View>(ViewController& owner)>;

    ViewController();
    // The view comes from resources/ui/<nibName>.json in the framework's bundle, owned by this controller.
    explicit ViewController(std::string nibName);
    ~ViewController() override;

    std::string className() const override { return "ViewController"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<ViewController>& c);

    // Loads the view on first use (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);
    void loadViewIfNeeded() { view(); }
    void setViewLoader(ViewLoader loader) { viewLoader_ = std::move(loader); }
    const std::string& nibName() const { return nibName_; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title) { title_ = std::move(title); }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // Shows the controller over the whole window of this controller's view. Does nothing (and says so on the
    // console) when this controller is already presenting, when its view is in no window, or when the
    // controller is presented elsewhere. The completion runs once the transition is over.
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller presents, or this controller when it is itself presented.
    void dismiss(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    bool isBeingDismissed() const { return beingDismissed_; }

    // Containment, for controllers that show other controllers' views inside their own.
    void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }

protected:
    // Brings a presented view in (a slide up from the bottom) and calls `done` when it is in place.
    virtual void transitionIn(View& container, bool animated, std::function<void()> done);
    // Takes the view out again; `done` removes it.
    virtual void transitionOut(View& container, bool animated, std::function<void()> done);

private:
    std::shared_ptr<ViewController> self();

    std::shared_ptr<View> view_;
    ViewLoader viewLoader_;
    std::string nibName_;
    std::optional<std::string> title_;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::automatic;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool beingDismissed_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<std::shared_ptr<ViewController>> children_;
};

}  // namespace velk::ui
