#pragma once
#include <string>

#include <velk/screens/MutableDictionary.hpp>
#include <velk/ui/View.hpp>

namespace velk {

// What the three older single-kind form views share with the field widgets: the fields the widgets write
// (never read back by them) and the sub-category rows a chosen category brings.
class LegacyFormView : public ui::View {
public:
    std::string userEmail;
    std::string stringComment;
    MutableDictionaryList arrayOfSubList;

    // The chosen category row: its "feedbacks" names become the sub-category rows, none selected.
    void updateSubCategory(const MutableDictionary& dictionaryDetails);
};

}  // namespace velk
