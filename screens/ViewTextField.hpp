#pragma once
#include <memory>
#include <string>

#include <velk/base/Value.hpp>
#include <velk/screens/MutableDictionary.hpp>
#include <velk/ui/TextFieldDelegate.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Label;
class TextField;
class Window;
}  // namespace velk::ui

namespace velk {

class FieldOwner;

// A title above a one-line input (interface file "ViewTextField"); the report form's e-mail field. The
// owner sets the fields, then calls updateView(). The file makes the widget its input's delegate.
class ViewTextField : public ui::View, public ui::TextFieldDelegate {
public:
    // How far the report form raises its fields while this one edits.
    static constexpr int kFormRaise = 130;

    ViewTextField();
    std::string className() const override { return "ViewTextField"; }

    // The owner; it holds the widget, so the widget holds it weakly.
    std::weak_ptr<base::Object> delegate;
    MutableDictionaryList arrayOfList;
    std::weak_ptr<ui::Window> mainWindow;
    std::string titleString;
    std::string placeHolderString;
    bool isDark = false;
    bool isAttachment = false;
    std::weak_ptr<ui::View> viewBox;
    std::weak_ptr<ui::Label> labelTitle;
    std::weak_ptr<ui::View> viewField;
    std::weak_ptr<ui::TextField> textFieldMessage;

    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    // A legacy owner's `userEmail` becomes the input's text.
    void updateUserEmail();
    // The tap on the field ("openPopupDetails:"): starts editing.
    void openPopupDetails();
    void updateView();
    // Shows the row's "name"; a legacy owner takes it as its e-mail and the row as its category.
    void updateDetailsInfo(const MutableDictionary& dictionaryDetails);

    void awakeFromNib() override;

private:
    FieldOwner owner() const;
    // The report form raises its fields once per editing and lowers them when editing ends, however it ends.
    void raiseForm();
    void lowerForm();

    bool formRaised_ = false;
};

}  // namespace velk
