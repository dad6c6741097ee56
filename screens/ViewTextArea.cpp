/*
 * Backs the comment area. The widget is its text view's delegate and refuses any edit that would
 * pass the limit in `stringMax`. After each change it hands the trimmed text to a legacy owner's
 * `stringComment` and shows the placeholder label only while the input is empty. updateView()
 * recolours for the dark theme and takes the placeholder text from the localization table, leaving
 * the input's own text untouched.
 */
#include <velk/screens/ViewTextArea.hpp>

#include <charconv>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/Text.hpp>
#include <velk/legacy/LegacyFormView.hpp>
#include <velk/screens/FieldOwner.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/UTF16Text.hpp>

namespace velk {

namespace {
constexpr std::string_view kPlaceholderKey = "velk_feedback_general_comments_placeHolder";

// The limit in "stringMax": an optional sign, then digits. None for no limit ("", "0") or a text that is no
// whole number.
std::optional<long long> maximumLength(const std::string& text) {
    // Examples: "250" gives 250, "+12" gives 12 and "-5" gives -5, because from_chars accepts a
    // leading minus.
    if (text.empty() || text == "0") return std::nullopt;
    std::string_view digits = text;
    if (digits.front() == '+') digits.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A bare "+" leaves nothing to read, and trailing characters ("12 ", "12a") stop short of the
    // end, so both mean no limit rather than a partial number.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}
}  // namespace

ViewTextArea::ViewTextArea() {
    declareOutlet("labelTitle", labelTitle);
    declareOutlet("viewBox", viewBox);
    declareOutlet("textReason", textReason);
    declareOutlet("labelPlaceHolder", labelPlaceHolder);
}

bool ViewTextArea::textViewShouldChangeTextInRange(ui::TextView& textView, ui::TextRange range, const std::string& replacement) {
    auto limit = maximumLength(stringMax);
    if (!limit) return true;
    // A character takes a byte at least: a text that short fits without counting (typing stays cheap at any length).
    if (*limit >= 0 && textView.text().size() + replacement.size() <= static_cast<unsigned long long>(*limit)) return true;
    // Counts graphemes in the text as it would be after the edit. With a limit of 3, "ab" plus an
    // e with a combining accent is 5 bytes, which fails the quick check above, but it is 3
    // graphemes, so it passes.
    auto proposed = ui::UTF16Text::replacing(textView.text(), range, replacement);
    // When the replaced text cannot be built, the edit is refused.
    if (!proposed) return false;
    return static_cast<long long>(ui::UTF16Text::graphemeCount(*proposed)) <= *limit;
}

bool ViewTextArea::textViewShouldEndEditing(ui::TextView&) { return true; }

void ViewTextArea::textViewDidBeginEditing(ui::TextView&) {}

void ViewTextArea::textViewDidChange(ui::TextView& textView) {
    // Changes from any other text view are ignored.
    if (&textView != textReason.lock().get()) return;
    handTextToOwner(textView);
    showPlaceholderIfEmpty();
}

void ViewTextArea::textViewDidEndEditing(ui::TextView& textView) {
    // Dismisses the keyboard, then hands over the final text, so the owner ends with the last
    // version even without a later change.
    endEditing(true);
    handTextToOwner(textView);
}

void ViewTextArea::handTextToOwner(const ui::TextView& textView) const {
    // Only a legacy owner receives the text. It is trimmed first, so a text made only of spaces
    // arrives empty.
    if (auto legacy = FieldOwner(delegate.lock()).legacy()) legacy->stringComment = base::trim(textView.text());
}

void ViewTextArea::showPlaceholderIfEmpty() const {
    auto text = textReason.lock();
    // Needs both views. The label is hidden whenever the input holds any character, including
    // spaces.
    if (auto placeholder = labelPlaceHolder.lock(); placeholder && text) placeholder->setHidden(!text->text().empty());
}

void ViewTextArea::updateView() {
    showPlaceholderIfEmpty();
    // Only the dark theme recolours; the light theme keeps the interface file's colours.
    if (isDark) {
        if (auto title = labelTitle.lock()) title->setTextColor(gfx::Color::whiteColor());
        if (auto text = textReason.lock()) text->setTextColor(gfx::Color::whiteColor());
        if (auto box = viewBox.lock()) box->setBackgroundColor(gfx::Color::black());
        if (auto placeholder = labelPlaceHolder.lock()) placeholder->setTextColor(gfx::Color::whiteColor());
    }
    if (auto placeholder = labelPlaceHolder.lock()) {
        // The placeholder always comes from the localization table under kPlaceholderKey.
        placeholder->setText(ConfigurationDocument::localizedText(AppManager::shared().localization, kPlaceholderKey));
    }
}

}  // namespace velk
