/*
 * Tests the chooser that lists feedback kinds. openChooser opens it through FeedbackOpener on the
 * fixture's window, runs the driver until idle and takes the window's last subview as the chooser.
 * The tests cover which cards appear for a configured kind list, the fallback card icons, branding
 * of the cards and banner, a card opening its form over the chooser, and when a single offered
 * kind skips the chooser. Because the chooser is found as the window's last subview, an earlier
 * chooser is closed before the next one is opened.
 */
#include <gtest/gtest.h>

#include "screens/FormFixture.hpp"
#include <velk/agent/FeedbackOpener.hpp>
#include <velk/screens/FeedbackView.hpp>
#include <velk/gfx/Bundle.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/StackView.hpp>

namespace velk::testing {
namespace {

class FeedbackViewTest : public FormFixture {
protected:
    std::shared_ptr<FeedbackView> openChooser(const base::Value& config) {
        // The "prod" passed here is what a form opened from this chooser later reports as
        // stringProId.
        FeedbackOpener::openChooser({window, config, nullptr, false, "org", "prod", "1.0"}, false);
        driver->runUntilIdle();
        // Yields null if the last subview is not a FeedbackView, which the callers assert against.
        return std::dynamic_pointer_cast<FeedbackView>(window->subviews().back());
    }

    // The identifiers of the cards listed, in order, after the banner.
    static std::vector<std::string> listedCards(const FeedbackView& chooser) {
        std::vector<std::string> ids;
        for (const auto& view : chooser.feedbackListStack.lock()->arrangedSubviews()) {
            // The banner label sits in the same stack as the cards, so it is skipped along with
            // hidden cards.
            if (!view->isHidden() && view != chooser.labelMessage.lock()) ids.push_back(view->accessibilityIdentifier());
        }
        return ids;
    }
};

TEST_F(FeedbackViewTest, TheListedKindsGiveTheirCardsInListOrder) {
    struct Case {
        base::Value types;
        std::vector<std::string> cards;
    };
    // Cards follow the configured order, not a fixed one. Lowercase "bugs" and the unknown
    // "SURVEY" give no cards, and an empty array gives none.
    const Case cases[] = {
        {{"BUGS", "FEEDBACK"}, {"velk.chooser.bugs", "velk.chooser.feedback"}},
        {{"FEEDBACK", "BUGS", "FEATURE_REQUEST"},
         {"velk.chooser.feedback", "velk.chooser.bugs", "velk.chooser.feature"}},
        {{"bugs", "SURVEY"}, {}},
        {base::Value::array(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types.dump());
        auto chooser = openChooser(configWith({{"feedbackTypes", c.types}}));
        ASSERT_TRUE(chooser);
        EXPECT_EQ(listedCards(*chooser), c.cards);
        chooser->closeView();
    }
}

TEST_F(FeedbackViewTest, WithoutTheHostsIconsEachCardShowsItsKindsOwnAgentIcon) {
    // Precondition: the host bundle has no card icon, so the chooser must fall back to its own
    // per-kind icons.
    ASSERT_FALSE(gfx::Bundle::main().image("bug_icon", 1)) << "the host ships no card icons here";
    auto chooser = openChooser(sample);
    std::vector<base::Data> pictures;
    for (const auto& icon :
         {chooser->imageFeedback.lock(), chooser->imageReport.lock(), chooser->imageFeature.lock()}) {
        ASSERT_TRUE(icon->image());
        pictures.push_back(icon->image()->pngData().value_or(base::Data()));
    }
    // Every icon must encode to non-empty PNG data and differ from every other one. If encoding
    // fails, the image counts as empty data and fails here.
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_FALSE(pictures[i].empty());
        for (std::size_t j = i + 1; j < pictures.size(); ++j) {
            EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j;
        }
    }
    chooser->closeView();
}

TEST_F(FeedbackViewTest, BrandingStylesTheCardsAndTheBannerLosesItsTags) {
    auto chooser = openChooser(configWith({{"bannerText", "<b>Tell us</b> more"},
                                           {"branding", {{"branding-velk-card-border-radius", "12px"}}}}));
    // The markup in "<b>Tell us</b> more" is stripped to plain text, and "12px" is read as a
    // radius of 12.
    EXPECT_EQ(chooser->labelMessage.lock()->text(), "Tell us more");
    EXPECT_EQ(chooser->viewBugs.lock()->layer().cornerRadius, 12);
    chooser->closeView();
    // An empty banner hides the label, and the unreadable radius "x" falls back to
    // kDefaultCardRadius.
    chooser = openChooser(configWith({{"bannerText", ""}, {"branding", {{"branding-velk-card-border-radius", "x"}}}}));
    EXPECT_TRUE(chooser->labelMessage.lock()->isHidden());
    EXPECT_EQ(chooser->viewBugs.lock()->layer().cornerRadius, FeedbackView::kDefaultCardRadius);
}

TEST_F(FeedbackViewTest, ACardOpensItsKindsFormOverTheChooser) {
    auto chooser = openChooser(configWith({{"feedbackTypes", {"FEEDBACK", "BUGS"}}}));
    chooser->openBugsForm();
    // The form slides in; advancing the slide duration lets it settle at y 0 before its frame is
    // checked.
    driver->advance(FeedbackFormViewController::kSlideDuration);
    std::shared_ptr<FeedbackFormViewController> form;
    for (const auto& view : chooser->subviews()) {
        if (auto f = std::dynamic_pointer_cast<FeedbackFormViewController>(view)) form = f;
    }
    ASSERT_TRUE(form);
    EXPECT_EQ(form->feedbackType, FeedbackType::bug);
    EXPECT_EQ(form->frame().origin.y, 0);
    EXPECT_EQ(form->stringProId, "prod");
    form->dismiss();
    // Dismissing the form leaves the chooser still on the window.
    EXPECT_EQ(chooser->superview().get(), window.get());
}

TEST_F(FeedbackViewTest, OneOfferedKindOpensTheFormAndAnyOtherListTheChooser) {
    // Only a list of exactly one kind returns that kind. Two kinds, an empty array, or a bare
    // string rather than an array all give nullopt.
    EXPECT_EQ(FeedbackOpener::singleOfferedType(configWith({{"feedbackTypes", {"BUGS"}}})), "BUGS");
    for (const base::Value& types : {base::Value{"BUGS", "FEEDBACK"}, base::Value::array(), base::Value("BUGS")}) {
        EXPECT_EQ(FeedbackOpener::singleOfferedType(configWith({{"feedbackTypes", types}})), std::nullopt);
    }
}

}  // namespace
}  // namespace velk::testing
