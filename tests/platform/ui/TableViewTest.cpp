/*
 * Drives a TableView filled by a Notes data source whose cells come from a registered nib,
 * checking self-sizing rows, cell reuse while scrolling, tap selection and the report for an
 * unknown identifier. SetUp registers the nib before it sets the data source and calls reloadData,
 * so the first cells can be dequeued. Notes records each distinct cell it hands out and each row
 * the delegate hears was selected, and the tests read both back.
 */
#include <velk/ui/TableView.hpp>

#include <gtest/gtest.h>

#include <set>

#include "platform/ui/GeometryPrinting.hpp"
#include "platform/ui/UITestBundle.hpp"
#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include <velk/ui/Label.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::ui {
namespace {

// Forty notes; every fifth one runs over three lines.
class Notes : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 40; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath path) override {
        auto cell = table.dequeueReusableCell("note", path);
        // A set, so a reused cell counts only once and its size is the number of distinct cells
        // created.
        made.insert(cell.get());
        auto label = std::static_pointer_cast<Label>(cell->viewWithTag(1));
        // Rows 0, 5, 10 and so on get three lines; the rest get one.
        label->setText(path.row % 5 == 0 ? "Note " + std::to_string(path.row) + "\nsecond line\nthird line"
                                         : "Note " + std::to_string(path.row));
        return cell;
    }
    void didSelectRowAt(TableView&, IndexPath path) override { selected.push_back(path.row); }

    std::set<TableViewCell*> made;
    std::vector<int> selected;
};

class TableViewTest : public velk::testing::MainLoopFixture {
protected:
    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(table);
        table->registerNib("NoteCell", "note", ui::testing::testBundle());
        table->setDataSource(notes);
        table->setDelegate(notes);
        table->reloadData();
    }

    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<TableView> table = std::make_shared<TableView>(gfx::Rect{0, 100, 390, 400});
    std::shared_ptr<Notes> notes = std::make_shared<Notes>();
};

TEST_F(TableViewTest, RowsSizeThemselvesAndOnlyVisibleRowsHaveCells) {
    double one = table->rectForRow({0, 1}).height();
    double three = table->rectForRow({0, 5}).height();
    EXPECT_GT(one, 20);
    // Row 5 has two lines more than row 1.
    EXPECT_GT(three, one + 20);  // two more lines
    auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front(), (IndexPath{0, 0}));
    EXPECT_LT(visible.size(), 40u);
    for (const auto& path : visible) {
        auto cell = table->cellForRow(path);
        EXPECT_EQ(cell->frame(), table->rectForRow(path));
        // The label inside is laid out by the cell's constraints.
        EXPECT_EQ(cell->viewWithTag(1)->frame().y(), 10);
        EXPECT_EQ(cell->viewWithTag(1)->frame().maxY(), cell->frame().height() - 10);
    }
    double total = 0;
    for (int row = 0; row < 40; ++row) total += table->rectForRow({0, row}).height();
    // The content height is the exact sum of all 40 row heights, whether visible or not.
    EXPECT_EQ(table->contentSize().height, total);
}

TEST_F(TableViewTest, ScrollingReusesCellsThatLeftTheView) {
    std::size_t mostVisible = table->visibleCells().size();
    for (int step = 1; step <= 10; ++step) {
        // Offsets run from 150 to 1500 in steps of 150.
        table->setContentOffset({0, step * 150.0});
        window->layoutIfNeeded();
        mostVisible = std::max(mostVisible, table->visibleCells().size());
        for (const auto& path : table->indexPathsForVisibleRows()) {
            gfx::Rect row = table->rectForRow(path);
            // Each listed row overlaps the 400-high band that starts at the current offset.
            EXPECT_TRUE(row.maxY() > table->contentOffset().y && row.minY() < table->contentOffset().y + 400);
        }
    }
    auto last = table->indexPathsForVisibleRows().back();
    EXPECT_GE(last.row, 30);
    // Rows coming into view take the cells of rows that left: never more cells than fit on screen at once.
    EXPECT_LE(notes->made.size(), mostVisible + 1);
    auto label = std::static_pointer_cast<Label>(table->cellForRow(last)->viewWithTag(1));
    // last.row is at least 30, so "Note " plus its first two digits fills the first seven
    // characters of the label text.
    EXPECT_EQ(label->text().substr(0, 7), "Note " + std::to_string(last.row).substr(0, 2));
}

TEST_F(TableViewTest, TappingARowSelectsItAndTellsTheDelegate) {
    ui::testing::Driver driver(window, loop.clock());
    gfx::Rect row = table->rectForRow({0, 2});
    // The row rect is in the table's content coordinates, which start at window y 100 with offset
    // 0, so 100 is added to the row's middle.
    driver.tapAt({100, 100 + row.midY()});
    EXPECT_EQ(notes->selected, (std::vector<int>{2}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    EXPECT_TRUE(table->cellForRow({0, 2})->isSelected());
    table->deselectRow({0, 2});
    EXPECT_FALSE(table->cellForRow({0, 2})->isSelected());
}

TEST_F(TableViewTest, UnregisteredIdentifiersAreReported) {
    velk::testing::ConsoleCapture console;
    // An identifier that was never registered yields no cell and logs the message.
    EXPECT_FALSE(table->dequeueReusableCell("missing", {0, 0}));
    EXPECT_TRUE(console.contains("Unable to dequeue a cell with identifier missing"));
}

}  // namespace
}  // namespace velk::ui
