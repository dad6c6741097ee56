#pragma once

namespace velk::ui {

class LayoutItem;

// How anchors and constraints reach their item without owning it: empty once the item is destroyed.
struct LayoutItemReference {
    LayoutItem* item = nullptr;
};

}  // namespace velk::ui
