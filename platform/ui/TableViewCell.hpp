#pragma once
#include <memory>
#include <string>

#include <velk/ui/View.hpp>

namespace velk::ui {

// One row of a table. Cells are reused: a cell scrolled out goes back to its table's pool and comes
// out again, after prepareForReuse(), for another row.
class TableViewCell : public View {
public:
    enum class SelectionStyle { none, standard };

    TableViewCell();
    explicit TableViewCell(std::string reuseIdentifier);

    std::string className() const override { return "TableViewCell"; }
    // The keys of its interface-file nodes.
    static void describe(InterfaceClass<TableViewCell>& c);

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Code-made cells put their views here; cells from interface files may use the cell itself.
    View& contentView() const { return *contentView_; }
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);

    // Called just before the table hands the cell out again.
    virtual void prepareForReuse() {}

    void draw(gfx::Canvas& canvas, const gfx::Rect& rect) const override;

private:
    friend class TableView;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    SelectionStyle selectionStyle_ = SelectionStyle::standard;
    bool selected_ = false;
};

}  // namespace velk::ui
