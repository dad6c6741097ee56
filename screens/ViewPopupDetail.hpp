#pragma once
#include <functional>
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/screens/MutableDictionary.hpp>
#include <velk/ui/TableViewDataSource.hpp>
#include <velk/ui/TableViewDelegate.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class Label;
class TableView;
}  // namespace velk::ui

namespace velk {

// The full-window pop-up that picks one row of a list (interface file "ViewPopupDetail"): styled by the
// configuration's branding, its box slides into the middle, a tap on a row hands the row back (first to the
// opening single select, then to the closure), and it slides out and leaves the window.
class ViewPopupDetail : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kSlideDuration = 0.5;
    static constexpr double kFadeDuration = 0.2;
    // Where the box goes when the pop-up closes: below any screen.
    static constexpr double kClosedBoxY = 2000;
    static constexpr const char* kCellIdentifier = "CellPopupID";
    static constexpr double kRowTextMargins = 20 + 12 + 22 + 20;

    ViewPopupDetail();
    std::string className() const override { return "ViewPopupDetail"; }

    // The single select that opened it.
    std::weak_ptr<base::Object> delegate;
    std::shared_ptr<MutableDictionaryList> arrayOfList = std::make_shared<MutableDictionaryList>();
    std::string stringTyep;
    base::Value detailDictionay = base::Value::object();
    std::weak_ptr<ui::View> viewBox;
    // The band behind the title and the close button, in the brand colour the title's colour is chosen for.
    std::weak_ptr<ui::View> viewTitleBand;
    std::weak_ptr<ui::TableView> tableViewList;
    std::weak_ptr<ui::Label> labelTitle;
    std::weak_ptr<ui::Button> buttonClosePoPUp;
    std::weak_ptr<ui::Label> labelNoReason;
    std::function<void(const MutableDictionary& row)> closureDidSelectCategory;

    // The close button ("closePopup:"): slides the box out, fades, leaves the window.
    void closePopup();
    // Once the opener has set the fields and added the pop-up to the window: styles, slides in, fills the table.
    void updateView();
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    // A row's button ("selectItemDetail:"); its tag is the row. A tag outside the list does nothing.
    void selectItemDetail(const std::shared_ptr<base::Object>& sender);

private:
    base::Value branding() const;
};

}  // namespace velk
