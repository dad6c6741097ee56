#pragma once
#include <functional>
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/screens/MutableDictionary.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Label;
class Window;
}  // namespace velk::ui

namespace velk {

// A title above a framed field showing a placeholder or the current choice (interface file
// "ViewSingleSelect"); a tap opens the pop-up list of `arrayOfList`. The report form's category field.
// The owner learns of a choice only through `closureDidSelectCategory`, after the label shows it.
class ViewSingleSelect : public ui::View {
public:
    using SelectHandler = std::function<void(const MutableDictionary& row)>;

    ViewSingleSelect();
    std::string className() const override { return "ViewSingleSelect"; }

    // The owner; it holds the widget, so the widget holds it weakly.
    std::weak_ptr<base::Object> delegate;
    // Handed to the pop-up list as the same list, rows and all.
    std::shared_ptr<MutableDictionaryList> arrayOfList = std::make_shared<MutableDictionaryList>();
    std::weak_ptr<ui::Window> mainWindow;
    std::string selectType;
    std::string placeHolderString;
    bool isDark = false;
    base::Value detailDictionay = base::Value::object();
    std::weak_ptr<ui::View> viewBox;
    std::weak_ptr<ui::Label> labelTitle;
    std::weak_ptr<ui::View> viewField;
    std::weak_ptr<ui::Label> textFieldMessage;
    SelectHandler closureDidSelectCategory;

    // Styles the field; the label then shows exactly `placeHolderString`.
    void updateView();
    // The tap on the field ("openPopupDetails:"): opens the pop-up list over `mainWindow` (nothing without one).
    void openPopupDetails();
    // The label shows the row's "name".
    void updateDetailsInfo(const MutableDictionary& dictionaryDetails);

    void awakeFromNib() override;

private:
    // The colour of a chosen text (the placeholder is grey).
    gfx::Color choiceColor_ = gfx::Color::black();
};

}  // namespace velk
