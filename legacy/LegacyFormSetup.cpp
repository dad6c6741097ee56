/*
 * Builds the form's contents from the configuration reply and sizes its boxes. updateFeedbackForm
 * is the entry point and its order matters. It reads the kind's settings entry, styles the boxes
 * and reads the categories and required flags. It then sets the texts that innerTop depends on,
 * creates the fields inside viewInner and finally sizes the boxes. A required flag counts only
 * when it is exactly 1. layoutSubviews reapplies the action row layout and pins the content to the
 * scroll view's width.
 */
#include <velk/legacy/LegacyFormView.hpp>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <velk/screens/FieldStyle.hpp>
#include <velk/screens/ViewSingleSelect.hpp>
#include <velk/screens/ViewTextArea.hpp>
#include <velk/screens/ViewTextField.hpp>
#include <velk/ui/KeyboardAvoiding.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>

namespace velk {
namespace {

// Fixed height of the comment area.
constexpr double kCommentHeight = 155;
constexpr std::string_view kDefaultMessage = "Tell us more about the issue you faced";
constexpr std::string_view kRatingTitle = "Please tell us with one you want to provide feedback on";

gfx::Color greyBorder(double alpha) { return gfx::Color(196 / 255.0, 196 / 255.0, 196 / 255.0, alpha); }

// Out-of-range numbers stop at the int's bounds rather than wrap into small ones (2^32 + 1 is no 1).
int saturated(long long number) {
    return static_cast<int>(std::clamp<long long>(number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A missing or mistyped flag is 0: not required.
int flag(const base::Value& settings, std::string_view key) {
    return saturated(base::wholeNumber(settings, key).value_or(0));
}

// A whole number as given; a text of decimal digits with an optional sign; anything else 0.
int ratingLimitOf(const base::Value& settings) {
    if (auto number = base::wholeNumber(settings, "ratingLimit")) return saturated(*number);
    const std::string text = base::textOr(settings, "ratingLimit");
    // Counts a leading sign, which the digit check skips.
    const std::size_t digits = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // Empty text or a lone sign gives 0.
    if (text.size() == digits) return 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return 0;
    }
    // Past 18 significant digits the text is beyond any limit a form could use, and beyond what stoll reads.
    const std::size_t significant = text.size() - std::min(text.find_first_not_of('0', digits), text.size());
    if (significant > 18) return text[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    // stoll reads the sign as well, so "-0005" gives -5 and "+7" gives 7.
    return saturated(std::stoll(text));
}

}  // namespace

// Changes only the origin's y; the width, height and x stay.
void LegacyFormView::moveTop(ui::View& view, double top) {
    gfx::Rect frame = view.frame();
    frame.origin.y = top;
    view.setFrame(frame);
}

// Changes only the height; the origin stays.
void LegacyFormView::setHeight(ui::View& view, double height) {
    gfx::Rect frame = view.frame();
    frame.size.height = height;
    view.setFrame(frame);
}

void LegacyFormView::updateFeedbackForm() {
    // The scroll view is moved clear of the keyboard when it shows.
    if (auto scroll = scrollViewMain.lock()) ui::KeyboardAvoiding::shared().setAvoidingView(scroll, scroll);
    // The tap that closes the keyboard leaves the touch to the fields, so a tap on one still starts editing it.
    auto tap = std::make_shared<ui::TapGestureRecognizer>(shared_from_this(), "dismissKeyboard");
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);
    // The rated form opens its detailed section once a star is chosen.
    if (kind_.hasRating && viewInner) viewInner->setHidden(true);
    // settings_ holds the kind's entry, which readSettings and commentTitle read later.
    settings_ = base::dictOr(detailDictionay, kind_.settingsKey);
    if (auto title = labelTitle.lock()) title->setText(base::textOr(settings_, "title"));
    styleBoxes();
    // Must come before buildFields, which reads the required flags and the category list.
    readSettings();
    if (auto label = labelUnderTitle_.lock()) {
        const std::string message = base::textOr(settings_, "dialogMsg");
        // Only the feedback kind lacks hasMessage; it shows the rating prompt instead of
        // dialogMsg.
        if (!kind_.hasMessage) label->setText(std::string(kRatingTitle));
        else label->setText(message.empty() ? std::string(kDefaultMessage) : message);
    }
    // innerTop reads the label's frame, so this follows setting the label text.
    if (viewInner) moveTop(*viewInner, innerTop());
    buildFields();
    // A first placement of the attachment box; updateFeedbackFrame restacks everything once there
    // is an attachment or sub-categories.
    if (auto attachment = viewAttachment.lock(); attachment && viewTextArea)
        moveTop(*attachment, viewTextArea->frame().maxY() + kFieldGap);
    sizeBoxes();
}

void LegacyFormView::styleBoxes() {
    // The dark restyle applies only to kinds with hasMessage (feature request and bug report). The
    // rounding and borders below apply in either theme.
    if (isDark && kind_.hasMessage) {
        setBackgroundColor(gfx::Color::black());
        if (auto label = labelUnderTitle_.lock()) label->setTextColor(gfx::Color::whiteColor());
        if (auto box = viewAttachment.lock()) box->setBackgroundColor(FieldStyle::darkBackground());
        if (auto box = viewInnerAttachment.lock()) {
            box->setBackgroundColor(gfx::Color::black());
            // The action icons draw in the box's tint; their titles follow.
            box->setTintColor(gfx::Color::whiteColor());
            for (const auto& view : box->subviews()) {
                if (auto title = std::dynamic_pointer_cast<ui::Label>(view)) title->setTextColor(gfx::Color::whiteColor());
            }
        }
        if (auto label = labelAttachment.lock()) label->setTextColor(gfx::Color::whiteColor());
    }
    if (auto box = viewDelete.lock()) {
        box->layer().cornerRadius = 20;
        box->layer().borderColor = greyBorder(0.3);
        box->layer().borderWidth = 1;
    }
    if (viewSubmit) viewSubmit->layer().cornerRadius = 8;
    // Without a branding colour, the header and submit button keep their own colours.
    if (bgColor) {
        if (auto header = viewHeader.lock()) header->setBackgroundColor(*bgColor);
        if (viewSubmit) viewSubmit->setBackgroundColor(*bgColor);
    }
    if (auto box = viewAttachment.lock()) {
        box->layer().cornerRadius = 5;
        box->layer().borderWidth = 1;
        box->layer().borderColor = greyBorder(0.2);
    }
    if (auto box = viewInnerAttachment.lock()) {
        box->layer().cornerRadius = 5;
        box->layer().borderWidth = 1;
        box->layer().borderColor = greyBorder(0.3);
    }
}

void LegacyFormView::readSettings() {
    const base::Value& settings = settings_;
    // Non-object entries are skipped. Each row keeps only "name" and "feedbacks"; these are what
    // the category field lists and what updateSubCategory reads.
    for (const base::Value& entry : base::listOr(settings, "categories")) {
        if (!entry.is_object()) continue;
        base::Value row = base::Value::object();
        for (const char* key : {"name", "feedbacks"}) {
            if (entry.contains(key)) row[key] = entry[key];
        }
        listOfCategory->push_back(std::make_shared<base::Value>(std::move(row)));
    }
    requiredEmail = flag(settings, "requireEmail");
    requiredCategory = flag(settings, "reqCategory");
    requiredComment = flag(settings, "reqComments");
    // Unrated kinds leave ratingLimit_ as it was; takesQuickPath never reads it for them.
    if (kind_.hasRating) ratingLimit_ = ratingLimitOf(settings);
}

// 0 when the label is gone.
double LegacyFormView::innerTop() const {
    auto label = labelUnderTitle_.lock();
    return label ? label->frame().maxY() + kFieldGap : 0;
}

// Adds nothing and leaves y unchanged, so the comment area follows the category field directly.
void LegacyFormView::addSeverityField(double&) {}

std::shared_ptr<ViewSingleSelect> LegacyFormView::makeSingleSelect(double y) {
    auto field = ui::View::loadFromNib<ViewSingleSelect>();
    // Inset 10 on each side of the form's width, with the height taken from the nib.
    field->setFrame({10, y, frame().width() - 20, field->frame().height()});
    field->setAutoresizingMask(ui::kFlexibleWidth);
    field->delegate = shared_from_this();
    field->isDark = isDark;
    field->mainWindow = mainWindow;
    // The pop-up list takes its colours and fonts from the configuration's branding.
    field->detailDictionay = detailDictionay;
    return field;
}

void LegacyFormView::buildFields() {
    if (!viewInner) return;
    // Each field is placed from y 0 inside viewInner. For example, an email field 60 high puts the
    // category field at 60 + kFieldGap.
    const double width = frame().width() - 20;
    double y = 0;
    if (requiredEmail == 1) {
        viewTextField = ui::View::loadFromNib<ViewTextField>();
        viewTextField->setFrame({10, 0, width, viewTextField->frame().height()});
        viewTextField->setAutoresizingMask(ui::kFlexibleWidth);
        viewTextField->delegate = shared_from_this();
        viewTextField->isDark = isDark;
        viewTextField->titleString = "Email Address (required)";
        viewTextField->placeHolderString = "Your email";
        viewInner->addSubview(viewTextField);
        viewTextField->updateView();
        y = viewTextField->frame().maxY() + kFieldGap;
    }

    viewSingleSelect = makeSingleSelect(y);
    viewSingleSelect->selectType = std::string(kind_.categorySelectType);
    viewSingleSelect->arrayOfList = listOfCategory;
    const bool categoryRequired = requiredCategory == 1;
    if (auto title = viewSingleSelect->labelTitle.lock())
        title->setText(categoryRequired ? "Categories list (required)" : "Categories list");
    viewSingleSelect->placeHolderString =
        std::string(categoryRequired ? kind_.categoryPlaceholderRequired : kind_.categoryPlaceholder);
    // A choice becomes the report's category and brings its sub-category rows.
    std::weak_ptr<LegacyFormView> weakSelf = std::static_pointer_cast<LegacyFormView>(shared_from_this());
    // Weak capture; a null row is ignored. A choice's name becomes category_ and rebuilds the
    // sub-category rows.
    viewSingleSelect->closureDidSelectCategory = [weakSelf](const MutableDictionary& row) {
        auto self = weakSelf.lock();
        if (!self || !row) return;
        self->category_ = base::textOr(*row, "name");
        self->updateSubCategory(row);
    };
    viewInner->addSubview(viewSingleSelect);
    viewSingleSelect->updateView();
    y = viewSingleSelect->frame().maxY() + kFieldGap;

    // y is passed by reference so a severity field can push the comment area down.
    addSeverityField(y);

    viewTextArea = ui::View::loadFromNib<ViewTextArea>();
    viewTextArea->setFrame({10, y, width, kCommentHeight});
    viewTextArea->setAutoresizingMask(ui::kFlexibleWidth);
    viewTextArea->delegate = shared_from_this();
    viewTextArea->isDark = isDark;
    if (auto title = viewTextArea->labelTitle.lock()) title->setText(commentTitle());
    viewInner->addSubview(viewTextArea);
    viewTextArea->updateView();
}

// Uses the text table's title unless the kind reads the heading and the heading is non-empty. For
// example, heading "Notes" with comments required gives "Notes (required)".
std::string LegacyFormView::commentTitle() const {
    const bool required = requiredComment == 1;
    const std::string tableTitle = text(required ? "velk_feedback_general_comments_title_required"
                                                 : "velk_feedback_general_comments_title");
    if (!kind_.readsCommentsHeading) return tableTitle;
    const std::string heading = base::textOr(settings_, "generalCommentsHeading");
    if (heading.empty()) return tableTitle;
    return required ? heading + " (required)" : heading;
}

// Needs both the inner box and the attachment box. The inner box ends 20 below the attachment box,
// the main view 20 below that, and the scroll content 50 further.
void LegacyFormView::sizeBoxes() {
    auto attachment = viewAttachment.lock();
    if (!viewInner || !attachment) return;
    setHeight(*viewInner, attachment->frame().maxY() + 20);
    if (!viewMain) return;
    setHeight(*viewMain, viewInner->frame().maxY() + 20);
    if (auto scroll = scrollViewMain.lock())
        scroll->setContentSize({viewMain->frame().width(), viewMain->frame().maxY() + 50});
}

void LegacyFormView::layoutSubviews() {
    ui::View::layoutSubviews();
    layoutAttachmentActions();
    // The content keeps to the scroll view's width as the window resizes: it scrolls up and down only.
    auto scroll = scrollViewMain.lock();
    if (scroll && viewMain) scroll->setContentSize({scroll->bounds().width(), scroll->contentSize().height});
}

}  // namespace velk
