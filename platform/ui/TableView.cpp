/*
 * Runs the table's layout cycle. layoutSubviews measures all row heights again when a reload is
 * pending or the width has changed. It sums them into the content size and keeps cells only for
 * rows that overlap the bounds. The data source normally gets cells through dequeueReusableCell,
 * which takes them from per-identifier pools filled by recycle, or else builds them from a
 * registered interface file or factory. Row positions are running sums over sections_, so
 * rectForRow, indexPathForRow and the visibility pass all scan the rows in order. A tap recognizer
 * maps taps to rows for selection.
 */
#include <velk/ui/TableView.hpp>

#include <algorithm>

#include <velk/base/Console.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/InterfaceClass.hpp>

namespace velk::ui {

// The default delegate height is the table's rowHeight, so a delegate that does not override this
// keeps the fixed or automatic height.
double TableViewDelegate::heightForRowAt(TableView& tableView, IndexPath) { return tableView.rowHeight(); }

TableView::TableView() {
    auto tap = std::make_shared<TapGestureRecognizer>();
    // Touches still reach the cells and their controls while the tap is recognised.
    tap->setCancelsTouchesInView(false);
    tap->addHandler([this](GestureRecognizer& recognizer) { handleTap(recognizer); });
    addGestureRecognizer(tap);
}

TableView::TableView(const gfx::Rect& frame) : TableView() { setFrame(frame); }

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    // The same delegate is stored twice: once for the scroll view and once typed for the table's
    // own callbacks.
    ScrollView::setDelegate(delegate);
    delegate_ = std::move(delegate);
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    // A new height only takes effect once the rows are measured again on the next layout.
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::registerNib(const std::string& nibName, const std::string& reuseIdentifier, const gfx::Bundle& bundle) {
    // The bundle is kept by address, so it must outlive any dequeue for this identifier.
    // Registering an identifier again replaces the earlier entry, nib or class.
    registrations_[reuseIdentifier] = {nibName, &bundle, {}};
}

void TableView::registerClass(CellFactory factory, const std::string& reuseIdentifier) {
    registrations_[reuseIdentifier] = {std::nullopt, nullptr, std::move(factory)};
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& reuseIdentifier, IndexPath) {
    // Indexing creates an empty pool the first time an identifier is seen.
    auto& pool = pool_[reuseIdentifier];
    if (!pool.empty()) {
        // The most recently recycled cell is reused first.
        auto cell = pool.back();
        pool.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto registration = registrations_.find(reuseIdentifier);
    if (registration == registrations_.end()) {
        base::console().error("Unable to dequeue a cell with identifier " + reuseIdentifier +
                              ": register a nib or a class for it first");
        return nullptr;
    }
    std::shared_ptr<TableViewCell> cell;
    if (registration->second.nib) {
        auto loaded = InterfaceLoader::load(*registration->second.nib, *registration->second.bundle);
        cell = std::dynamic_pointer_cast<TableViewCell>(loaded);
        if (!cell) {
            base::console().error("The interface file " + *registration->second.nib + " does not hold a table cell");
            return nullptr;
        }
    } else {
        cell = registration->second.factory();
    }
    // Stamping the identifier lets recycle return the cell to the right pool.
    cell->reuseIdentifier_ = reuseIdentifier;
    return cell;
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    // A pooled cell is detached and unselected, so it carries no row state into its next use.
    cell->removeFromSuperview();
    cell->setSelected(false);
    pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::reloadData() {
    needsReload_ = true;
    setNeedsLayout();
    // Lays out at once, so row geometry and visible cells are current when reloadData returns.
    layoutIfNeeded();
}

int TableView::numberOfRows(int section) const {
    return section >= 0 && section < numberOfSections() ? static_cast<int>(sections_[section].size()) : 0;
}

double TableView::measure(TableViewCell& cell) const {
    // Starting at the estimated height gives the constraints a size to work from. The fitting call
    // then holds the width as required and lets the height settle where the constraints want it.
    cell.setFrame({0, 0, bounds().width(), estimatedRowHeight_});
    return cell.systemLayoutSizeFitting({bounds().width(), 0}, kLayoutPriorityRequired, kLayoutPriorityFittingSizeLevel)
        .height;
}

void TableView::measureRows() {
    // Every shown cell goes back to the pool before measuring, so the self-sizing cells below can
    // be dequeued from it.
    for (auto& [path, cell] : visible_) recycle(cell);
    visible_.clear();
    sections_.clear();
    measuredWidth_ = bounds().width();
    auto source = dataSource();
    // Without a data source there are no sections and the table is empty.
    if (!source) return;
    auto d = delegate();
    int sections = source->numberOfSections(*this);
    for (int s = 0; s < sections; ++s) {
        std::vector<double> heights;
        int rows = source->numberOfRowsInSection(*this, s);
        for (int r = 0; r < rows; ++r) {
            double height = d ? d->heightForRowAt(*this, {s, r}) : rowHeight_;
            if (height == kAutomaticDimension) {
                // Self-sizing: the row is as tall as its cell's constraints make it at the table's width.
                auto cell = source->cellForRowAt(*this, {s, r});
                // A row whose cell could not be made is given zero height.
                height = cell ? measure(*cell) : 0;
                if (cell) recycle(cell);
            }
            heights.push_back(height);
        }
        sections_.push_back(std::move(heights));
    }
}

gfx::Rect TableView::rectForRow(IndexPath indexPath) const {
    double y = 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int r = 0; r < numberOfRows(s); ++r) {
            if (IndexPath{s, r} == indexPath) return {0, y, bounds().width(), sections_[s][r]};
            y += sections_[s][r];
        }
    }
    // An index path beyond the measured rows gives an empty rect.
    return {};
}

std::optional<IndexPath> TableView::indexPathForRow(gfx::Point point) const {
    double y = 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int r = 0; r < numberOfRows(s); ++r) {
            // Rows are half-open ranges: with heights 44 and 60, y = 50 falls in row 1 (44 to
            // 104), and y = 104 falls in no row.
            if (point.y >= y && point.y < y + sections_[s][r]) return IndexPath{s, r};
            y += sections_[s][r];
        }
    }
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(IndexPath indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (const auto& [path, cell] : visible_) cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

void TableView::selectRow(std::optional<IndexPath> indexPath, bool) {
    if (selected_) {
        // Only visible cells carry the selected flag; a selected row that is off screen gets it
        // when its cell is displayed.
        if (auto cell = cellForRow(*selected_)) cell->setSelected(false);
    }
    selected_ = indexPath;
    if (selected_) {
        if (auto cell = cellForRow(*selected_)) cell->setSelected(true);
    }
}

void TableView::deselectRow(IndexPath indexPath, bool) {
    if (selected_ == indexPath) selectRow(std::nullopt);
}

void TableView::handleTap(GestureRecognizer& tap) {
    if (!allowsSelection_) return;
    auto path = indexPathForRow(tap.locationIn(this));
    if (!path) return;
    selectRow(path);
    // Unlike selectRow alone, a tap also tells the delegate.
    if (auto d = delegate()) d->didSelectRowAt(*this, *path);
}

void TableView::didScroll() {
    ScrollView::didScroll();
    // Scrolling moves the bounds, so the set of visible rows has to be worked out again.
    setNeedsLayout();
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    if (needsReload_ || measuredWidth_ != bounds().width()) {
        needsReload_ = false;
        measureRows();
    }
    double total = 0;
    for (const auto& heights : sections_) {
        for (double h : heights) total += h;
    }
    // The content is as tall as all rows together; heights 44, 60 and 44 give 148.
    setContentSize({bounds().width(), total});
    auto source = dataSource();
    if (!source) return;
    // Cells of rows that left the view go back to the pool first, so the rows coming in can reuse them.
    gfx::Rect view = bounds();
    std::vector<std::pair<IndexPath, gfx::Rect>> inView;
    double y = 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        for (int r = 0; r < numberOfRows(s); ++r) {
            double height = sections_[s][r];
            // The overlap test is strict: with bounds from y 100 to 400, a row from 56 to 100 is
            // left out, and one from 80 to 124 is kept.
            if (y < view.maxY() && y + height > view.minY()) inView.push_back({{s, r}, {0, y, bounds().width(), height}});
            y += height;
        }
    }
    // erase returns the next entry, so the loop can remove entries while it walks the map.
    for (auto it = visible_.begin(); it != visible_.end();) {
        bool stays = std::any_of(inView.begin(), inView.end(), [&](const auto& row) { return row.first == it->first; });
        if (stays) {
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    for (const auto& [path, frame] : inView) {
        auto cell = cellForRow(path);
        if (!cell) {
            cell = source->cellForRowAt(*this, path);
            if (!cell) continue;
            // New cells go to index 0, behind the table's other subviews.
            insertSubview(cell, 0);
            // The selection is applied here because cells leave recycle unselected.
            cell->setSelected(selected_ == path);
            if (auto d = delegate()) d->willDisplay(*this, *cell, path);
            visible_[path] = cell;
        }
        // Frames are set on every pass, for kept cells too, so a change in width or height reaches
        // them.
        cell->setFrame(frame);
    }
}

void TableView::describe(InterfaceClass<TableView>& c) {
    c.property("rowHeight", [](TableView& t, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        // The text "automatic" stands for kAutomaticDimension; any other value must be a number.
        t.setRowHeight(x == "automatic" ? kAutomaticDimension : InterfaceValue::number(x, ctx, k));
    });
    c.property("estimatedRowHeight", &TableView::setEstimatedRowHeight);
    c.property("allowsSelection", &TableView::setAllowsSelection);
    // {"reuseIdentifier": "CellInterfaceFile"}: cells built from interface files of the same bundle.
    c.property("cells", [](TableView& t, const base::Value& x, InterfaceContext& ctx, const std::string& k) {
        if (!x.is_object()) ctx.fail("\"cells\" must map reuse identifiers to interface files");
        // Each entry registers its interface file, looked up in the bundle of the file being
        // loaded.
        for (const auto& [identifier, nib] : x.items()) t.registerNib(InterfaceValue::text(nib, ctx, k), identifier, ctx.bundle());
    });
}

}  // namespace velk::ui
