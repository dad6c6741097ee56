#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <velk/ui/ControlEvent.hpp>
#include <velk/ui/ControlState.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {

// A view that turns touches into events and sends actions for them to targets.
class Control : public View {
public:
    using ActionHandler = std::function<void(Control& sender)>;

    using View::View;
    std::string className() const override { return "Control"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<Control>& c);

    // The target is held weakly; the selector gets the control as sender. A null target means the first
    // object up the responder chain that has the selector.
    void addTarget(const std::shared_ptr<base::Object>& target, std::string selector, ControlEvent events);
    // An empty selector removes every action of that target for those events.
    void removeTarget(const base::Object* target, const std::string& selector, ControlEvent events);
    void addAction(ActionHandler handler, ControlEvent events);
    // Selectors registered for the target and an event.
    std::vector<std::string> actions(const base::Object* target, ControlEvent event) const;
    void sendActions(ControlEvent events);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isTracking() const { return tracking_; }
    ControlState state() const;

    // A disabled control receives no touches (they go to what lies behind it).
    std::shared_ptr<View> hitTest(gfx::Point point, const Event* event) override;
    // A touched control keeps ancestors' single-tap recognisers from taking its tap.
    bool overridesAncestorGesture(const GestureRecognizer& recognizer) const override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

protected:
    // Tracking hooks for controls that follow the finger (sliders); false stops tracking.
    virtual bool beginTracking(const Touch& touch);
    virtual bool continueTracking(const Touch& touch);
    virtual void endTracking(const Touch& touch);
    virtual void cancelTracking();
    virtual void stateDidChange() {}

private:
    struct Target {
        std::weak_ptr<base::Object> object;
        bool responderChain;
        std::string selector;
        ActionHandler handler;
        ControlEvent events;
    };

    bool touchInside(const Touch& touch) const;

    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool wasInside_ = false;
};

}  // namespace velk::ui
