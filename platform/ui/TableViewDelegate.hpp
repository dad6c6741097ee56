#pragma once

#include <velk/ui/IndexPath.hpp>
#include <velk/ui/ScrollViewDelegate.hpp>

namespace velk::ui {

class TableView;
class TableViewCell;

// What a table asks and tells its delegate; every method is optional.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A height in points, or TableView::kAutomaticDimension for a row as tall as its cell's constraints make it.
    virtual double heightForRowAt(TableView& tableView, IndexPath indexPath);
    virtual void willDisplay(TableView&, TableViewCell&, IndexPath) {}
    virtual void didSelectRowAt(TableView&, IndexPath) {}
};

}  // namespace velk::ui
