#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <velk/gfx/Bundle.hpp>
#include <velk/ui/GestureRecognizer.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TableViewCell.hpp>
#include <velk/ui/TableViewDataSource.hpp>
#include <velk/ui/TableViewDelegate.hpp>

namespace velk::ui {

// A scrolling column of rows. Cells come from the data source, which dequeues them by reuse
// identifier; only the rows in view have cells, and cells leaving the view are kept for reuse.
class TableView : public ScrollView {
public:
    static constexpr double kAutomaticDimension = -1;
    using CellFactory = std::function<std::shared_ptr<TableViewCell>()>;

    TableView();
    explicit TableView(const gfx::Rect& frame);

    std::string className() const override { return "TableView"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<TableView>& c);

    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<TableViewDelegate> delegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // A fixed height, or kAutomaticDimension for rows as tall as their cells' constraints make them.
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height) { estimatedRowHeight_ = height; }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // Cells of the identifier are built from the interface file `nibName` (its root is the cell).
    void registerNib(const std::string& nibName, const std::string& reuseIdentifier,
                     const gfx::Bundle& bundle = gfx::Bundle::framework());
    void registerClass(CellFactory factory, const std::string& reuseIdentifier);
    // A cell from the pool or a new one; none (with a console line) for an identifier never registered.
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& reuseIdentifier, IndexPath indexPath);

    // Asks the data source again for everything and lays the rows out anew.
    void reloadData();

    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfRows(int section) const;
    // In the table's content coordinates.
    gfx::Rect rectForRow(IndexPath indexPath) const;
    std::optional<IndexPath> indexPathForRow(gfx::Point pointInContent) const;
    // Visible rows only.
    std::shared_ptr<TableViewCell> cellForRow(IndexPath indexPath) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Programmatic: the delegate is not told.
    void selectRow(std::optional<IndexPath> indexPath, bool animated = false);
    void deselectRow(IndexPath indexPath, bool animated = false);

    void layoutSubviews() override;

protected:
    void didScroll() override;

private:
    struct Registration {
        std::optional<std::string> nib;
        const gfx::Bundle* bundle = nullptr;
        CellFactory factory;
    };

    void measureRows();
    double measure(TableViewCell& cell) const;
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void handleTap(GestureRecognizer& tap);

    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> delegate_;
    double rowHeight_ = kAutomaticDimension;
    double estimatedRowHeight_ = 44;
    bool allowsSelection_ = true;
    bool needsReload_ = true;
    std::map<std::string, Registration> registrations_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
    std::vector<std::vector<double>> sections_;  // row heights
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::optional<IndexPath> selected_;
    double measuredWidth_ = -1;
};

}  // namespace velk::ui
