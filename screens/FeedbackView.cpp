/*
 * Builds the chooser of feedback kinds from the configuration dictionary and lays out its header
 * and cards. The constructor binds outlets and actions by name. awakeFromNib then records the
 * header and text frames from the interface file as minimum sizes, and layoutSubviews grows the
 * header from them when the texts need more room. updateFeedbackView runs after detailDictionay
 * and isDark are set: it fills the texts, loads the logo, lists and styles the cards, then asks
 * for layout. cards() is the shared table that links each kind word to its outlets, icon name and
 * accessibility identifier.
 */
#include <velk/screens/FeedbackView.hpp>

#include <algorithm>

#include <velk/agent/AppManager.hpp>
#include <velk/agent/ColorHex.hpp>
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/HTMLText.hpp>
#include <velk/agent/PixelSize.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/base/Text.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/gfx/Font.hpp>
#include <velk/screens/BrandedDialogStyle.hpp>
#include <velk/screens/ImageTint.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Layer.hpp>
#include <velk/ui/Screen.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StackView.hpp>

namespace velk {
namespace {

// An icon of the host's bundle; the agent's own when the host has none, so the close control and the cards
// never go blank.
std::optional<gfx::Image> hostIcon(std::string_view name) {
    // The screen scale picks the image resolution. Lookup tries the host bundle, then the agent
    // bundle under the same name, then the agent's generic feedback icon, and returns none only if
    // all three miss.
    const double scale = ui::Screen::main().scale();
    auto image = gfx::Bundle::main().image(std::string(name), scale);
    if (!image) {
        image = gfx::Bundle::framework().image(std::string(name), scale);
    }
    if (!image) {
        image = gfx::Bundle::framework().image("feedback_icon_new", scale);
    }
    return image;
}

gfx::Color brandingColor(const base::Value& branding, std::string_view key) {
    return colorFromHex(base::textOr(branding, key));
}

void applyFace(const std::string& family, std::string_view face, double size,
               const std::vector<std::shared_ptr<ui::Label>>& labels) {
    // The font name is the family plus the face; for example, family "Brand" gives
    // "Brand-SemiBold". When no such font exists, every label keeps its current font.
    const auto font = gfx::Font::named(family + std::string(face), size);
    if (!font) {
        return;
    }
    for (const auto& label : labels) {
        label->setFont(*font);
    }
}

}  // namespace

FeedbackView::FeedbackView() {
    // Outlet names must match the connections in the interface file. updateFeedbackView and its
    // helpers use these outlets without checking, so each one must be connected.
    declareOutlet("feedbackListStack", feedbackListStack);
    declareOutlet("scrollViewCards", scrollViewCards);
    declareOutlet("logoImage", logoImage);
    declareOutlet("featureButton", featureButton);
    declareOutlet("bugButton", bugButton);
    declareOutlet("feedbackButton", feedbackButton);
    declareOutlet("viewHeader", viewHeader);
    declareOutlet("labelMessage", labelMessage);
    declareOutlet("viewFeedback", viewFeedback);
    declareOutlet("viewBugs", viewBugs);
    declareOutlet("viewFeature", viewFeature);
    declareOutlet("viewFeatureInner", viewFeatureInner);
    declareOutlet("titleLabel", titleLabel);
    declareOutlet("labelSubTitle", labelSubTitle);
    declareOutlet("imageFeedback", imageFeedback);
    declareOutlet("imageReport", imageReport);
    declareOutlet("imageFeature", imageFeature);
    declareOutlet("labelFeedback", labelFeedback);
    declareOutlet("labelSubFeedback", labelSubFeedback);
    declareOutlet("labelBug", labelBug);
    declareOutlet("labelSubBug", labelSubBug);
    declareOutlet("labelFeature", labelFeature);
    declareOutlet("labelSubFeature", labelSubFeature);
    declareOutlet("dismissButton", dismissButton);
    registerAction("openFeedbackForm:", [this](const std::shared_ptr<base::Object>&) { openFeedbackForm(); });
    registerAction("openBugsForm:", [this](const std::shared_ptr<base::Object>&) { openBugsForm(); });
    registerAction("openFeatureForm:", [this](const std::shared_ptr<base::Object>&) { openFeatureForm(); });
    registerAction("closeView:", [this](const std::shared_ptr<base::Object>&) { closeView(); });
}

void FeedbackView::awakeFromNib() {
    // Frames are read only after the base class has loaded the interface file. If any of the three
    // outlets is missing, the minimums stay zero.
    ui::View::awakeFromNib();
    auto header = viewHeader.lock();
    auto title = titleLabel.lock();
    auto subtitle = labelSubTitle.lock();
    if (header && title && subtitle) {
        headerLeastHeight_ = header->frame().height();
        titleLeast_ = title->frame();
        subtitleLeast_ = subtitle->frame();
    }
}

void FeedbackView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto header = viewHeader.lock();
    auto title = titleLabel.lock();
    auto subtitle = labelSubTitle.lock();
    auto scroll = scrollViewCards.lock();
    if (!header || !title || !subtitle || !scroll) {
        return;
    }
    gfx::Rect titleFrame = title->frame();
    titleFrame.size.height = std::max(titleLeast_.height(), title->sizeThatFits({titleFrame.width(), 0}).height);
    title->setFrame(titleFrame);
    gfx::Rect subtitleFrame = subtitle->frame();
    // Keeps the gap between title and subtitle from the interface file, so the subtitle moves down
    // as the title grows.
    subtitleFrame.origin.y = titleFrame.maxY() + (subtitleLeast_.minY() - titleLeast_.maxY());
    subtitleFrame.size.height =
        std::max(subtitleLeast_.height(), subtitle->sizeThatFits({subtitleFrame.width(), 0}).height);
    subtitle->setFrame(subtitleFrame);
    gfx::Rect headerFrame = header->frame();
    // Example: the title's least frame is y 40, h 20; the subtitle's is y 68, h 18; the header's
    // least height is 120. A title that needs 44 ends at 84, so the subtitle starts at 92 and ends
    // at 110. The header then becomes max(120, 110 + 34) = 144.
    headerFrame.size.height =
        std::max(headerLeastHeight_, subtitleFrame.maxY() + (headerLeastHeight_ - subtitleLeast_.maxY()));
    header->setFrame(headerFrame);
    const double top = headerFrame.maxY();
    // The scroll area starts under the header and takes the rest of the bounds. Its height is
    // clamped at zero when the header is taller than the view.
    scroll->setFrame({scroll->frame().x(), top, scroll->frame().width(), std::max(0.0, bounds().height() - top)});
}

std::vector<FeedbackView::Card> FeedbackView::cards() const {
    // The order is fixed: feedback, bugs, feature. typeWord is matched against the configured type
    // list. Locking here makes each Card hold its outlets strongly while the vector lives.
    return {
        {"FEEDBACK", viewFeedback.lock(), labelFeedback.lock(), labelSubFeedback.lock(), imageFeedback.lock(),
         "feedback_icon", feedbackButton.lock(), "feedback_button"},
        {"BUGS", viewBugs.lock(), labelBug.lock(), labelSubBug.lock(), imageReport.lock(), "bug_icon",
         bugButton.lock(), "bugs_button"},
        {"FEATURE_REQUEST", viewFeature.lock(), labelFeature.lock(), labelSubFeature.lock(), imageFeature.lock(),
         "feature_Icon", featureButton.lock(), "feature_button"},
    };
}

void FeedbackView::updateFeedbackView() {
    using Doc = ConfigurationDocument;
    const std::vector<Card> all = cards();
    for (const Card& card : all) {
        card.button->setAccessibilityIdentifier(std::string(card.identifier));
    }
    // The header colour comes from bgColor in the widget look-and-feel, and the same accent tints
    // every card icon below.
    widgetLookAndFeel = base::dictOr(detailDictionay, Doc::kWidgetLookAndFeel);
    const gfx::Color accent = colorFromHex(base::textOr(widgetLookAndFeel, "bgColor"));
    viewHeader.lock()->setBackgroundColor(accent);

    auto message = labelMessage.lock();
    const std::string banner = base::textOr(detailDictionay, Doc::kBannerText);
    // Tags are stripped for display, but the hidden test uses the raw text. A banner made only of
    // tags therefore shows an empty label.
    message->setText(stripHTMLTags(banner));
    message->setHidden(banner.empty());
    labelSubTitle.lock()->setText(base::textOr(detailDictionay, Doc::kSubtitle));
    titleLabel.lock()->setText(base::textOr(detailDictionay, Doc::kTitle));
    loadLogo(base::textOr(detailDictionay, Doc::kLogo));
    // Without a list of type texts, the cards keep the arrangement from the interface file. With
    // one, showFeedbackTypes restacks them now and placeCards positions them after styling.
    const auto types = base::listOfTexts(detailDictionay, Doc::kFeedbackTypes);
    if (types) {
        showFeedbackTypes(*types);
    }

    const base::Value branding = base::dictOr(detailDictionay, Doc::kBranding);
    styleTexts(branding);
    for (const Card& card : all) {
        const auto kind = Doc::kindForTypeWord(card.typeWord);
        // settingsKey names the card's settings object, whose title and tooltip fill the card's
        // texts.
        const auto settings = detailDictionay.find(kind->settingsKey);
        if (settings != detailDictionay.end() && settings->is_object()) {
            card.title->setText(base::textOr(*settings, "title"));
            card.subtitle->setText(base::textOr(*settings, "tooltip"));
        } else {
            // placeCards runs later and unhides every card whose word is in the types list.
            card.view->setHidden(true);
        }
        const auto icon = hostIcon(card.iconName);
        // Icons are tinted with the header accent. A card whose icon lookup fails gets no image.
        card.icon->setImage(icon ? std::optional<gfx::Image>(tinted(*icon, accent)) : std::nullopt);
    }
    // These overrides run after styleTexts, so the white texts and the fixed dark card background
    // take precedence over the branding colours.
    if (isDark) {
        message->setTextColor(gfx::Color::white(1, 1));
        labelSubTitle.lock()->setTextColor(gfx::Color::white(1, 1));
        for (const Card& card : all) {
            card.title->setTextColor(gfx::Color::white(1, 1));
            card.subtitle->setTextColor(gfx::Color::white(1, 1));
            card.view->setBackgroundColor(gfx::Color(56 / 255.0, 56 / 255.0, 59 / 255.0, 1));
        }
    }
    viewFeatureInner.lock()->layer().cornerRadius = kFeatureInnerRadius;
    if (types) {
        placeCards(*types);
    }
    setNeedsLayout();  // the header fits the new texts
}

void FeedbackView::styleTexts(const base::Value& branding) {
    auto title = titleLabel.lock();
    auto subtitle = labelSubTitle.lock();
    std::string family;
    // Only a string value sets the family. Otherwise the family stays empty and no branded fonts
    // are applied.
    if (const auto found = branding.find(ConfigurationDocument::kBrandingCardTitleFontFamily);
        found != branding.end() && found->is_string()) {
        family = base::capitalized(found->get<std::string>());
    }
    BrandedDialogStyle::apply(*this, *title, *dismissButton.lock(), branding, isDark, family, hostIcon("close_icon"));
    subtitle->setTextColor(brandingColor(branding, "branding-velk-popup-dialog-main-subtitle"));
    // A radius text that pixelValue cannot parse, or no text at all, falls back to
    // kDefaultCardRadius.
    const double radius =
        pixelValue(base::textOr(branding, "branding-velk-card-border-radius")).value_or(kDefaultCardRadius);
    std::vector<std::shared_ptr<ui::Label>> cardTitles;
    std::vector<std::shared_ptr<ui::Label>> cardSubtitles;
    for (const Card& card : cards()) {
        card.title->setTextColor(brandingColor(branding, "branding-velk-popup-dialog-card-title"));
        card.subtitle->setTextColor(brandingColor(branding, "branding-velk-popup-dialog-card-subtitle"));
        card.view->setBackgroundColor(brandingColor(branding, "branding-velk-popup-dialog-card-bg"));
        card.view->layer().borderColor = brandingColor(branding, "branding-velk-card-border-color");
        card.view->layer().borderWidth = 1;
        card.view->layer().cornerRadius = radius;
        cardTitles.push_back(card.title);
        cardSubtitles.push_back(card.subtitle);
    }
    if (!family.empty()) {
        // The header subtitle joins the card titles only for the font, so it gets the 17-point
        // semibold face. The card subtitles get 15-point regular.
        cardTitles.push_back(subtitle);
        applyFace(family, "-SemiBold", 17, cardTitles);
        applyFace(family, "-Regular", 15, cardSubtitles);
    }
}

void FeedbackView::placeCards(const std::vector<std::string>& types) {
    auto list = feedbackListStack.lock();
    auto message = labelMessage.lock();
    // The first card starts 40 below the banner, and each next one starts kCardSpacing below the
    // last. With the banner ending at 100 and cards 90 high, the cards land at 140 and 250.
    double position = message->frame().maxY() + 40;
    // Iterates a copy, so removal cannot disturb the loop. Unlike showFeedbackTypes, the views
    // stay in the stack's subviews.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(list->arrangedSubviews())) {
        list->removeArrangedSubview(view.get());
    }
    list->addArrangedSubview(message);
    const std::vector<Card> all = cards();
    // The configured order decides the card order. Unknown words match no card and are skipped.
    for (const std::string& type : types) {
        for (const Card& card : all) {
            if (card.typeWord != type) {
                continue;
            }
            list->addArrangedSubview(card.view);
            card.view->setHidden(false);
            gfx::Rect frame = card.view->frame();
            frame.origin.y = position;
            card.view->setFrame(frame);
            position = frame.maxY() + kCardSpacing;
        }
    }
}

void FeedbackView::showFeedbackTypes(const std::vector<std::string>& types) {
    auto list = feedbackListStack.lock();
    // Also removes each view from its superview, the banner included; placeCards adds the banner
    // back.
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>(list->arrangedSubviews())) {
        list->removeArrangedSubview(view.get());
        view->removeFromSuperview();
    }
    // All cards are hidden first, so only the listed kinds show afterwards.
    for (const Card& card : cards()) {
        card.view->setHidden(true);
    }
    const std::vector<Card> all = cards();
    for (const std::string& type : types) {
        for (const Card& card : all) {
            if (card.typeWord == type) {
                list->addArrangedSubview(card.view);
                card.view->setHidden(false);
            }
        }
    }
}

void FeedbackView::loadLogo(const std::string& urlString) {
    auto logo = logoImage.lock();
    // An empty address hides the logo and starts no download.
    if (urlString.empty()) {
        logo->setHidden(true);
        return;
    }
    // Only a weak pointer is captured, so a pending download does not keep a closed chooser's logo
    // alive.
    std::weak_ptr<ui::ImageView> weakLogo = logo;
    AppManager::shared().downloadImage(urlString, [weakLogo](bool success, std::string, std::optional<gfx::Image> image) {
        base::RunLoop::main().async([weakLogo, success, image = std::move(image)] {
            auto target = weakLogo.lock();
            if (!target) {
                return;
            }
            // The logo shows only when the download succeeded and produced an image. Otherwise it
            // is cleared and hidden.
            target->setImage(success ? image : std::nullopt);
            target->setHidden(!success || !image);
        });
    });
}


}  // namespace velk
