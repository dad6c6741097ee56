#pragma once
#include <memory>
#include <vector>

#include <velk/ui/AnimatableState.hpp>
#include <velk/ui/AnimationCurve.hpp>

namespace velk::ui {

class View;

// Collects the property changes made inside an animation block, then turns them into view animations.
// Transactions nest; the innermost one records. A zero duration records nothing (changes apply at once).
class AnimationTransaction {
public:
    AnimationTransaction(double duration, double delay, AnimationCurve curve);
    ~AnimationTransaction();
    AnimationTransaction(const AnimationTransaction&) = delete;
    AnimationTransaction& operator=(const AnimationTransaction&) = delete;

    static AnimationTransaction* current();

    // Called by a view's setter before it changes an animatable property.
    void willChange(View& view, unsigned property);
    // Starts the recorded animations from now (plus the delay) and ends the transaction.
    void commit();

private:
    struct Entry {
        std::weak_ptr<View> view;
        const View* key;
        unsigned properties;
        AnimatableState from;
    };

    double duration_;
    double delay_;
    AnimationCurve curve_;
    AnimationTransaction* outer_;
    bool open_ = true;
    std::vector<Entry> entries_;
};

}  // namespace velk::ui
