#pragma once
#include <memory>
#include <string>

#include <velk/base/Export.hpp>
#include <velk/gfx/Geometry.hpp>
#include <velk/ui/layout/LayoutItem.hpp>

namespace velk::ui {

// A rectangle that constraints can use like a view without being one. Its owner places it.
class VELK_EXPORT LayoutGuide final : public LayoutItem {
public:
    enum class Kind {
        safeArea,       // the owner inset by its safe-area insets
        layoutMargins,  // the owner inset by its effective layout margins
        scrollContent,  // a scroll view's content: at its origin, sized by the constraints on it
        scrollFrame,    // a scroll view's own frame, whatever the content does
    };

    LayoutGuide(const View& owner, Kind kind);

    Kind kind() const { return kind_; }
    View* owningView() const;
    // The guide's rectangle in its owner's coordinates, as the last layout pass left it.
    gfx::Rect layoutFrame() const;
    // The guide's edges inside its owner; unused for scrollContent, whose size the constraints decide.
    gfx::EdgeInsets insets() const;

    View* layoutOwnerView() const override { return owningView(); }
    std::string layoutDescription() const override;
    LayoutGuide* asLayoutGuide() override { return this; }

private:
    std::shared_ptr<LayoutItemReference> owner_;
    Kind kind_;
};

}  // namespace velk::ui
