#pragma once
#include <memory>
#include <string>

#include <velk/base/Export.hpp>
#include <velk/ui/layout/LayoutDimension.hpp>
#include <velk/ui/layout/LayoutXAxisAnchor.hpp>
#include <velk/ui/layout/LayoutYAxisAnchor.hpp>
#include <velk/ui/layout/Variable.hpp>

namespace velk::ui {

class LayoutGuide;
class View;

// Something constraints can place: a view or a layout guide. Anchors and constraints refer to it
// through a reference that goes empty when the item is destroyed.
class VELK_EXPORT LayoutItem {
public:
    // The solver's unknowns, in the coordinates of the tree's root (scroll offsets left out).
    struct Variables {
        layout::Variable left, top, width, height;
    };

    LayoutItem();
    virtual ~LayoutItem();
    LayoutItem(const LayoutItem&) = delete;
    LayoutItem& operator=(const LayoutItem&) = delete;

    LayoutXAxisAnchor leadingAnchor() const { return {reference_, LayoutAttribute::leading}; }
    LayoutXAxisAnchor trailingAnchor() const { return {reference_, LayoutAttribute::trailing}; }
    LayoutXAxisAnchor leftAnchor() const { return {reference_, LayoutAttribute::left}; }
    LayoutXAxisAnchor rightAnchor() const { return {reference_, LayoutAttribute::right}; }
    LayoutXAxisAnchor centerXAnchor() const { return {reference_, LayoutAttribute::centerX}; }
    LayoutYAxisAnchor topAnchor() const { return {reference_, LayoutAttribute::top}; }
    LayoutYAxisAnchor bottomAnchor() const { return {reference_, LayoutAttribute::bottom}; }
    LayoutYAxisAnchor centerYAnchor() const { return {reference_, LayoutAttribute::centerY}; }
    LayoutDimension widthAnchor() const { return {reference_, LayoutAttribute::width}; }
    LayoutDimension heightAnchor() const { return {reference_, LayoutAttribute::height}; }

    // The view whose tree the item lives in: the view itself, or a guide's owner.
    virtual View* layoutOwnerView() const = 0;
    // How the item appears in constraint reports.
    virtual std::string layoutDescription() const = 0;
    // The item as a guide; none for a view.
    virtual LayoutGuide* asLayoutGuide() { return nullptr; }
    // What the item's edges stand for in constraints with its descendants: none but for a scroll
    // view, whose edges are those of its content.
    virtual LayoutItem* edgesForDescendants() { return nullptr; }

    const Variables& layoutVariables() const;
    const std::shared_ptr<LayoutItemReference>& layoutReference() const { return reference_; }

private:
    std::shared_ptr<LayoutItemReference> reference_;
    mutable std::unique_ptr<Variables> variables_;
};

}  // namespace velk::ui
