#pragma once
#include <velk/base/Export.hpp>
#include <velk/ui/layout/LayoutAnchor.hpp>

namespace velk::ui {

// Leading, trailing, left, right and centre-x anchors: related only to one another.
class VELK_EXPORT LayoutXAxisAnchor final : public TypedLayoutAnchor<LayoutXAxisAnchor> {
public:
    using TypedLayoutAnchor::TypedLayoutAnchor;
};

}  // namespace velk::ui
