#pragma once
#include <velk/base/Export.hpp>
#include <velk/ui/layout/LayoutAnchor.hpp>

namespace velk::ui {

// Top, bottom and centre-y anchors: related only to one another.
class VELK_EXPORT LayoutYAxisAnchor final : public TypedLayoutAnchor<LayoutYAxisAnchor> {
public:
    using TypedLayoutAnchor::TypedLayoutAnchor;
};

}  // namespace velk::ui
