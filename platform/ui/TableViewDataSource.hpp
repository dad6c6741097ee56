#pragma once
#include <memory>

#include <velk/ui/IndexPath.hpp>

namespace velk::ui {

class TableView;
class TableViewCell;

// Where a table gets its rows: how many, and a cell for each (usually a dequeued one).
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, IndexPath indexPath) = 0;
};

}  // namespace velk::ui
