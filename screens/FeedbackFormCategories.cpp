/*
 * Builds and runs the sub-category chips shown under a chosen feedback category. A category
 * arrives either from the category chooser (handleCategorySelection) or from the category field's
 * callback (buildSubCategoryList). Both turn the category's feedbacks list into rows in
 * arrayOfSubList, each a shared dictionary with a name and a selected value of 0.
 * layoutSubCategoryChips rebuilds the whole panel from those rows, styled from the branding
 * section, and tags each chip with its row's index. A chip tap flips the selected value in the row
 * itself, so the rows hold the selection.
 */
#include <velk/screens/FeedbackFormViewController.hpp>

#include <cctype>

#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Console.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/screens/ImageTint.hpp>
#include <velk/screens/CategorySelectionView.hpp>
#include <velk/screens/SubCategoryView.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/GestureRecognizer.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/layout/LayoutHelper.hpp>

namespace velk {

namespace {

using Doc = ConfigurationDocument;

// A row's state, a number as the report reads it: 1 selected, 0 not.
constexpr std::string_view kSelected = "selected";

// Only the whole number 1 counts as selected; 0 and every other value read as not selected.
bool isSelected(const base::Value& row) { return base::wholeNumber(row, kSelected) == 1; }
// The heading's and chips' inset from the panel's edges; without a heading, the chips start at
// half of it from the top.
constexpr double kChipInset = 16;

// "open sans" -> "Open Sans": how the branding's font family names a face family.
std::string capitalised(const std::string& text) {
    std::string result = text;
    bool start = true;
    for (char& c : result) {
        // The casts to unsigned char keep bytes above 127 from reaching the ctype functions as
        // negative values, which they do not accept.
        if (start && std::isalpha(static_cast<unsigned char>(c))) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        start = std::isspace(static_cast<unsigned char>(c)) != 0;
    }
    return result;
}

// Example: family "open sans" with suffix "-SemiBold" asks for the face "Open Sans-SemiBold" at
// the given size. A missing family, or one that is not text, gives none; the callers then use a
// system font or leave the chip's font unchanged.
std::optional<gfx::Font> brandingFont(const base::Value& branding, std::string_view suffix, double size) {
    const auto family = branding.find(Doc::kBrandingCardTitleFontFamily);
    if (family == branding.end() || !family->is_string()) {
        return std::nullopt;
    }
    return gfx::Font::named(capitalised(family->get<std::string>()) + std::string(suffix), size);
}

// The chip's check mark in the colour of its row's state; none without the image.
std::optional<gfx::Image> checkImage(bool selected, const base::Value& widgetLookAndFeel) {
    // Loaded from the framework's bundle at the main screen's scale, anew each time a chip is
    // built or tapped.
    auto image = gfx::Bundle::framework().image("selected_category", ui::Screen::main().scale());
    if (!image) {
        return std::nullopt;
    }
    // Unselected marks get a fixed light grey, and selected ones get the widget's bgColor.
    static constexpr double kGrey = 196.0 / 255;
    return tinted(*image, selected ? colorFromHex(base::textOr(widgetLookAndFeel, Doc::kBgColor))
                                  : gfx::Color::rgba(kGrey, kGrey, kGrey));
}

// Every name in the category's feedbacks list becomes an unselected row; when listOfTexts finds no
// list, there are no rows.
MutableDictionaryList subCategoryRows(const base::Value& category) {
    MutableDictionaryList rows;
    for (const std::string& name : base::listOfTexts(category, Doc::kCategoryFeedbacks).value_or(std::vector<std::string>{})) {
        rows.push_back(std::make_shared<base::Value>(
            base::Value{{std::string(Doc::kCategoryName), name}, {std::string(kSelected), 0}}));
    }
    return rows;
}

}  // namespace

// Appends to arrayOfSubList rather than replacing it; the category field's callback clears the
// list first, so only the last chosen category's rows remain.
void FeedbackFormViewController::buildSubCategoryList(const base::Value& category) {
    for (MutableDictionary& row : subCategoryRows(category)) {
        arrayOfSubList.push_back(std::move(row));
    }
    layoutSubCategoryChips();
}

// An ignored selection or an empty choice leaves the form as it was; otherwise the heading, the
// field text and the rating heading are set from the category's name.
void FeedbackFormViewController::handleCategorySelection(const std::optional<ProductCategories>& category,
                                                         bool ignored) {
    if (ignored || !category) {
        return;
    }
    endEditing(true);
    categoryTitleLabel->setText(base::textOr(feedbackSettings, Doc::kStdFeedbackHeading));
    categoryTitleLabel->setHidden(false);
    categoryTextField->textFieldMessage.lock()->setText(category->name);
    const std::string heading = base::textOr(feedbackSettings, Doc::kRatingHeading);
    // Example: category "Billing" with no rating heading gives "Billing  : How would you rate us";
    // with the heading "Rate", it gives "Billing  :  Rate".
    ratingHeadingLabel->setText(heading.empty() ? category->name + "  : How would you rate us"
                                                : category->name + "  :  " + heading);
    // Every category with the chosen name rebuilds the chips; when names repeat, the last matching
    // category's rows are the ones that remain.
    for (const MutableDictionary& row : *listOfCategory) {
        if (row && row->is_object() && base::textOr(*row, Doc::kCategoryName) == category->name) {
            arrayOfSubList = subCategoryRows(*row);
            layoutSubCategoryChips();
        }
    }
}

void FeedbackFormViewController::layoutSubCategoryChips() {
    // The subviews are copied before the loop, because each removal changes the view's own list;
    // the previous heading and chips go with them.
    for (const auto& old : std::vector<std::shared_ptr<ui::View>>(subCategoriesView->subviews())) {
        old->removeFromSuperview();
    }
    auto chips = std::make_shared<ui::StackView>();
    chips->setAxis(ui::LayoutAxis::vertical);
    chips->setSpacing(1);
    chips->setAlignment(ui::StackView::Alignment::leading);
    const base::Value widgetLookAndFeel = base::dictOr(detailDictionay, Doc::kWidgetLookAndFeel);
    const base::Value branding = base::dictOr(detailDictionay, Doc::kBranding);

    // The chosen category's title heads the chips where it is set, in the place and style of the plain heading.
    const bool titled = !categoryTitleLabel->text().empty();
    // When a title is set, categoryTitleLabel itself is styled and added to the panel below;
    // otherwise a new label carries the kind's standard heading.
    auto heading = titled ? categoryTitleLabel : std::make_shared<ui::Label>();
    if (!titled) {
        heading->setText(base::textOr(settingsForKind(), Doc::kStdFeedbackHeading));
    }
    heading->setNumberOfLines(0);
    heading->setFont(brandingFont(branding, "-SemiBold", 16)
                         .value_or(gfx::Font::systemFont(17, gfx::FontWeight::medium)));
    heading->setTextColor(colorFromHex(base::textOr(branding, Doc::kBrandingInputLabelColor)));

    // The rows are copied into one array only to log them; a null row prints as an empty value.
    base::Value printed = base::Value::array();
    for (const MutableDictionary& row : arrayOfSubList) {
        printed.push_back(row ? *row : base::Value());
    }
    base::console().print("arrayOfSubList " + printed.dump());
    endEditing(true);
    const gfx::Color textColor = colorFromHex(base::textOr(branding, Doc::kBrandingInputFieldTextColor));
    const std::optional<gfx::Font> chipFont = brandingFont(branding, "-Regular", 15);
    auto self = shared_from_this();
    for (std::size_t index = 0; index < arrayOfSubList.size(); ++index) {
        // A row that is null or not a dictionary gets no chip, but its index still counts, so each
        // chip's tag stays its row's index in arrayOfSubList.
        if (!arrayOfSubList[index] || !arrayOfSubList[index]->is_object()) {
            continue;
        }
        const base::Value& row = *arrayOfSubList[index];
        auto chip = ui::View::loadFromNib<SubCategoryView>();
        chip->delegate = self;
        // The whole chip takes the tap; its button would keep it from the chip's recogniser.
        chip->buttonSelect.lock()->setUserInteractionEnabled(false);
        auto label = chip->labelCategory.lock();
        label->setText(base::textOr(row, Doc::kCategoryName));
        label->sizeToFit();
        label->setContentCompressionResistancePriority(ui::kLayoutPriorityRequired, ui::LayoutAxis::horizontal);
        if (chipFont) {
            label->setFont(*chipFont);
        }
        label->setTextColor(textColor);
        auto mark = chip->imageSelect.lock();
        // The mark's picture carries its state's colour; a template would paint both states in one tint.
        mark->setRenderingMode(ui::ImageView::RenderingMode::original);
        mark->setImage(checkImage(isSelected(row), widgetLookAndFeel));
        chips->addArrangedSubview(chip);
        ui::LayoutConstraint::activate({chip->heightAnchor().constraintGreaterThanOrEqualToConstant(20),
                                        chip->widthAnchor().constraintGreaterThanOrEqualToConstant(100)});
        chip->setTag(static_cast<int>(index));
        chip->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(self, "subCategoryViewTapped:"));
    }
    arrangeWithinMargins(*chips, {10, 0, 10, 0});

    subCategoriesView->addSubview(heading);
    subCategoriesView->addSubview(chips);
    // An empty list hides the panel, even though the heading and the empty stack are still added.
    subCategoriesView->setHidden(arrayOfSubList.empty());
    heading->setTranslatesAutoresizingMaskIntoConstraints(false);
    chips->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Without a heading the chips start where it would have, rather than under an empty line.
    const bool headed = !heading->text().empty();
    heading->setHidden(!headed);
    ui::LayoutConstraint::activate({
        heading->topAnchor().constraintEqualTo(subCategoriesView->topAnchor(), kChipInset),
        heading->leadingAnchor().constraintEqualTo(subCategoriesView->leadingAnchor(), kChipInset),
        heading->trailingAnchor().constraintEqualTo(subCategoriesView->trailingAnchor(), -kChipInset),
        headed ? chips->topAnchor().constraintEqualTo(heading->bottomAnchor(), 6)
               : chips->topAnchor().constraintEqualTo(subCategoriesView->topAnchor(), kChipInset / 2),
        chips->leadingAnchor().constraintEqualTo(subCategoriesView->leadingAnchor(), kChipInset),
        chips->trailingAnchor().constraintEqualTo(subCategoriesView->trailingAnchor(), -kChipInset),
        chips->bottomAnchor().constraintEqualTo(subCategoriesView->bottomAnchor()),
    });
}

// The tag is checked against the current list, which may have changed since the chip was built; an
// out-of-range tag, or a row that is not a dictionary, is ignored.
void FeedbackFormViewController::subCategoryViewTapped(const ui::GestureRecognizer& recognizer) {
    auto* chip = dynamic_cast<SubCategoryView*>(recognizer.view());
    if (!chip || chip->tag() < 0 || static_cast<std::size_t>(chip->tag()) >= arrayOfSubList.size()) {
        return;
    }
    const MutableDictionary& entry = arrayOfSubList[static_cast<std::size_t>(chip->tag())];
    if (!entry || !entry->is_object()) {
        return;
    }
    base::Value& row = *entry;
    // Example: a row at 0 becomes 1 and its mark takes the bgColor tint, and a second tap returns
    // it to 0 and grey. The row changes in place through the shared pointer, so the list holds the
    // new state.
    const bool selected = !isSelected(row);
    row[std::string(kSelected)] = selected ? 1 : 0;
    const base::Value widgetLookAndFeel = base::dictOr(detailDictionay, Doc::kWidgetLookAndFeel);
    // Without the image, the mark is left as it was, even though the row's state has changed.
    if (auto image = checkImage(selected, widgetLookAndFeel)) {
        chip->imageSelect.lock()->setImage(image);
    }
}

}  // namespace velk
