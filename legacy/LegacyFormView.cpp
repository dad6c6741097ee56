#include <velk/legacy/LegacyFormView.hpp>

namespace velk {

void LegacyFormView::updateSubCategory(const MutableDictionary& dictionaryDetails) {
    arrayOfSubList.clear();
    if (!dictionaryDetails) return;
    for (const std::string& name : base::listOfTexts(*dictionaryDetails, "feedbacks").value_or(std::vector<std::string>{})) {
        arrayOfSubList.push_back(std::make_shared<base::Value>(base::Value{{"name", name}, {"selected", false}}));
    }
}

}  // namespace velk
