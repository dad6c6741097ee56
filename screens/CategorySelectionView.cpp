/*
 * Builds a category chooser panel in code and handles its single choice. The constructor sets up
 * the shared content stack and calls layOut for the heading, the scrolling list and the Back/Next
 * pair. It then turns each category dictionary into an entry of productCategories and a row button
 * in rows_, in the same order, so one index names the same category in both. Tapping a row calls
 * selectCategory with that index. Next, or the registered "submitButtonTapped" action, hands the
 * chosen entry to the callback and detaches the panel. Colours come from the configuration's
 * look-and-feel and branding dictionaries.
 */
#include <velk/screens/CategorySelectionView.hpp>

#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/layout/LayoutConstraint.hpp>

namespace velk {

namespace {
using Doc = ConfigurationDocument;

// Shared base for the Back, Next and category row buttons: custom type, a 17-point semibold title,
// corner radius 5, a 1-point border whose colour each caller sets, and Auto Layout instead of
// autoresizing masks.
std::shared_ptr<ui::Button> makeButton(const std::string& title) {
    auto button = std::make_shared<ui::Button>();
    button->setButtonType(ui::Button::ButtonType::custom);
    button->setTitle(title);
    button->titleLabel()->setFont(gfx::Font::systemFont(17, gfx::FontWeight::semibold));
    button->layer().cornerRadius = 5;
    button->layer().borderWidth = 1;
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    return button;
}

// From "widgetLookAndFeel"; with `orBranding`, from "branding" when the look and feel lacks it.
gfx::Color lookAndFeelColor(const base::Value& dict, std::string_view key, bool orBranding = false) {
    // With orBranding, a key found only under branding is supplied by the second lookup. Without
    // orBranding, empty look-and-feel text goes to colorFromHex unchanged.
    std::string text = base::textOr(base::dictOr(dict, Doc::kWidgetLookAndFeel), key);
    if (text.empty() && orBranding) text = base::textOr(base::dictOr(dict, Doc::kBranding), key);
    return colorFromHex(text);
}
}  // namespace

CategorySelectionView::CategorySelectionView(base::Value dict, MutableDictionaryList categories, SelectionCallback selectionCallback)
    : categories(std::move(categories)),
      selectionCallback(std::move(selectionCallback)),
      dict(std::move(dict)),
      contentStackView(std::make_shared<ui::StackView>()),
      backButton(makeButton("Back")) {
    setAccessibilityIdentifier("velk.categoryPanel");
    backButton->setAccessibilityIdentifier("velk.categoryPanel.back");
    contentStackView->setAxis(ui::LayoutAxis::vertical);
    contentStackView->setSpacing(2);
    contentStackView->setAlignment(ui::StackView::Alignment::leading);
    // The stack is placed by layOut before any row is added, so each row's width constraint joins
    // a stack already pinned to the list's width.
    layOut();
    // A null category entry still gets an entry with an empty title, which keeps indices aligned
    // with categories. Every entry starts unselected.
    for (const auto& row : this->categories) productCategories.push_back({row ? base::textOr(*row, "name") : "", false});
    addCategoryRows();
    // Registers the same submit step under the name "submitButtonTapped", alongside the Next
    // button's own action.
    registerAction("submitButtonTapped", [this](const std::shared_ptr<base::Object>&) { submitButtonTapped(); });
}

void CategorySelectionView::layOut() {
    // Only ink falls back to branding; accent is read from the look-and-feel alone.
    const gfx::Color accent = lookAndFeelColor(dict, Doc::kBrandingCardBg);
    // The accent is often a pale card colour: titles and outlines take the primary colour, so both read.
    const gfx::Color ink = lookAndFeelColor(dict, Doc::kBrandingPrimaryButtonBg, true);
    // One background for the whole panel.
    setBackgroundColor(gfx::Color::rgba(244.0 / 255, 244.0 / 255, 244.0 / 255));

    auto heading = std::make_shared<ui::Label>();
    // 0 lets the heading wrap to any number of lines, which pushes the list down through the
    // constraint that ties the list's top to the heading's bottom.
    heading->setNumberOfLines(0);
    heading->setFont(gfx::Font::systemFont(18, gfx::FontWeight::medium));
    heading->setText(base::textOr(base::dictOr(dict, Doc::kFeedbackSettings), Doc::kCategoryHeading));
    heading->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(heading);
    // However many categories there are, the list scrolls between the heading and the buttons.
    auto list = std::make_shared<ui::ScrollView>();
    list->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentStackView->setTranslatesAutoresizingMaskIntoConstraints(false);
    list->addSubview(contentStackView);
    addSubview(list);

    auto next = makeButton("Next");
    next->setAccessibilityIdentifier("velk.categoryPanel.next");
    next->setBackgroundColor(accent);
    next->setTitleColor(ink);
    next->layer().borderColor = ink;
    // The panel's own subviews: they go with it.
    next->addAction([this](ui::Control&) { submitButtonTapped(); }, ui::ControlEvent::touchUpInside);
    // Back gets no fill here; it shares Next's ink for its title and border.
    backButton->setTitleColor(ink);
    backButton->layer().borderColor = ink;

    auto buttons = std::make_shared<ui::StackView>();
    buttons->setAxis(ui::LayoutAxis::horizontal);
    buttons->setSpacing(16);
    // fillEqually gives Back and Next the same width: half the row, less the 16-point gap.
    buttons->setDistribution(ui::StackView::Distribution::fillEqually);
    buttons->addArrangedSubview(backButton);
    buttons->addArrangedSubview(next);
    buttons->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(buttons);

    const ui::LayoutGuide& safe = safeAreaLayoutGuide();
    // The heading and list sit 18 points in from the view's own edges, with the heading 15 points
    // below the top. The button row is held 20 points in and 10 above the safe area. The list
    // takes whatever height is left between them. The stack is pinned to every edge of the content
    // guide and to the frame guide's width, so it scrolls only vertically, and the rows set its
    // height. Both buttons are fixed at kButtonHeight, 47.
    ui::LayoutConstraint::activate({
        heading->topAnchor().constraintEqualTo(topAnchor(), 15),
        heading->leftAnchor().constraintEqualTo(leftAnchor(), 18),
        heading->rightAnchor().constraintEqualTo(rightAnchor(), -18),
        list->leftAnchor().constraintEqualTo(leftAnchor(), 18),
        list->rightAnchor().constraintEqualTo(rightAnchor(), -18),
        list->topAnchor().constraintEqualTo(heading->bottomAnchor(), 20),
        list->bottomAnchor().constraintEqualTo(buttons->topAnchor(), -10),
        contentStackView->leftAnchor().constraintEqualTo(list->contentLayoutGuide().leftAnchor()),
        contentStackView->rightAnchor().constraintEqualTo(list->contentLayoutGuide().rightAnchor()),
        contentStackView->topAnchor().constraintEqualTo(list->contentLayoutGuide().topAnchor()),
        contentStackView->bottomAnchor().constraintEqualTo(list->contentLayoutGuide().bottomAnchor()),
        contentStackView->widthAnchor().constraintEqualTo(list->frameLayoutGuide().widthAnchor()),
        buttons->leftAnchor().constraintEqualTo(safe.leftAnchor(), 20),
        buttons->rightAnchor().constraintEqualTo(safe.rightAnchor(), -20),
        buttons->bottomAnchor().constraintEqualTo(safe.bottomAnchor(), -10),
        backButton->heightAnchor().constraintEqualToConstant(kButtonHeight),
        next->heightAnchor().constraintEqualToConstant(kButtonHeight),
    });
}

void CategorySelectionView::addCategoryRows() {
    // Row titles and the unchosen mark use the input label colour, falling back to branding. The
    // chosen mark uses the primary button colour from the look-and-feel only.
    const gfx::Color text = lookAndFeelColor(dict, Doc::kBrandingInputLabelColor, true);
    const gfx::Color accent = lookAndFeelColor(dict, Doc::kBrandingPrimaryButtonBg);
    // The screen scale is read once and used for every row's mark images.
    const double scale = ui::Screen::main().scale();
    for (std::size_t i = 0; i < productCategories.size(); ++i) {
        auto row = makeButton(productCategories[i].name);
        row->titleLabel()->setFont(gfx::Font::systemFont(16));
        row->setTitleColor(text);
        row->setBackgroundColor(gfx::Color::whiteColor());
        row->layer().borderColor = gfx::Color::rgba(0, 0, 0, 0.08);
        // Title and mark sit at the left, with 12 points of inset on each side.
        row->setContentHorizontalAlignment(ui::Button::HorizontalAlignment::left);
        row->setContentEdgeInsets({0, 12, 0, 12});
        // Holds its content within itself, so a row scrolled off the screen is passed over whole when drawn.
        row->setClipsToBounds(true);
        // Shifts the title 10 points to the right, away from the mark.
        row->setTitleEdgeInsets({0, 10, 0, -10});
        // The empty mark shows in the normal state and the filled one once setSelected(true) puts
        // the row in the selected state. A missing image leaves that state without a mark.
        if (auto mark = gfx::Bundle::framework().image("radio_off", scale)) row->setImage(mark->tinted(text), ui::ControlState::normal);
        if (auto mark = gfx::Bundle::framework().image("radio_on", scale)) row->setImage(mark->tinted(accent), ui::ControlState::selected);
        // The index is captured by value, so row i always selects productCategories[i].
        row->addAction([this, i](ui::Control&) { selectCategory(i); }, ui::ControlEvent::touchUpInside);
        contentStackView->addArrangedSubview(row);
        // Each row has a fixed kRowHeight and the full stack width. For example, 5 rows give a
        // stack of 5 × 44 + 4 × 2 = 228 points to scroll through.
        ui::LayoutConstraint::activate({row->heightAnchor().constraintEqualToConstant(kRowHeight),
                                        row->widthAnchor().constraintEqualTo(contentStackView->widthAnchor())});
        rows_.push_back(row);
    }
}

void CategorySelectionView::selectCategory(std::size_t row) {
    // An index past the end leaves every flag and every row as it was.
    if (row >= productCategories.size()) return;
    // Sets exactly one flag and one selected row and clears any earlier choice: choosing 1 of 3
    // gives false, true, false. rows_ holds one button per entry because both are filled in the
    // same loop.
    for (std::size_t i = 0; i < productCategories.size(); ++i) {
        productCategories[i].isSelected = i == row;
        rows_[i]->setSelected(i == row);
    }
}

void CategorySelectionView::submitButtonTapped() {
    // selectCategory leaves at most one entry selected, so the first selected one is the chosen
    // one. With none selected, the loop ends and the panel stays.
    for (const auto& category : productCategories) {
        if (!category.isSelected) continue;
        // The callback runs while the panel is still attached. An empty callback is skipped, but
        // the panel still leaves.
        if (selectionCallback) selectionCallback(category, false);
        auto keep = sharedView();  // the superview may hold the last reference
        removeFromSuperview();
        return;
    }
}

}  // namespace velk
