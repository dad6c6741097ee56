#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <velk/base/Value.hpp>
#include <velk/ui/View.hpp>

namespace velk::ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class StackView;
class Window;
}  // namespace velk::ui

namespace velk {

class FeedbackFormViewController;

// The chooser of feedback kinds (interface file "FeedbackView"): a header, a banner and a card per offered kind,
// branded from the configuration. A card opens the report form of its kind over the chooser.
class FeedbackView : public ui::View {
public:
    // The room a card keeps below the previous one.
    static constexpr double kCardSpacing = 20;
    static constexpr double kDefaultCardRadius = 5;
    static constexpr double kFeatureInnerRadius = 27;

    FeedbackView();
    std::string className() const override { return "FeedbackView"; }

    // The window the chooser sits in, which holds the chooser.
    std::weak_ptr<ui::Window> mainWindow;
    // The agent manager; it holds the chooser, so the chooser holds it weakly.
    std::weak_ptr<base::Object> delegate;
    base::Value detailDictionay = base::Value::object();
    bool isDark = false;
    base::Value widgetLookAndFeel = base::Value::object();
    std::string stringOrgId;
    std::string stringProId;
    std::string stringVersion;

    std::weak_ptr<ui::StackView> feedbackListStack;
    std::weak_ptr<ui::ScrollView> scrollViewCards;
    std::weak_ptr<ui::ImageView> logoImage;
    std::weak_ptr<ui::Button> featureButton;
    std::weak_ptr<ui::Button> bugButton;
    std::weak_ptr<ui::Button> feedbackButton;
    std::weak_ptr<ui::View> viewHeader;
    std::weak_ptr<ui::Label> labelMessage;
    std::weak_ptr<ui::View> viewFeedback;
    std::weak_ptr<ui::View> viewBugs;
    std::weak_ptr<ui::View> viewFeature;
    std::weak_ptr<ui::View> viewFeatureInner;
    std::weak_ptr<ui::Label> titleLabel;
    std::weak_ptr<ui::Label> labelSubTitle;
    std::weak_ptr<ui::ImageView> imageFeedback;
    std::weak_ptr<ui::ImageView> imageReport;
    std::weak_ptr<ui::ImageView> imageFeature;
    std::weak_ptr<ui::Label> labelFeedback;
    std::weak_ptr<ui::Label> labelSubFeedback;
    std::weak_ptr<ui::Label> labelBug;
    std::weak_ptr<ui::Label> labelSubBug;
    std::weak_ptr<ui::Label> labelFeature;
    std::weak_ptr<ui::Label> labelSubFeature;
    std::weak_ptr<ui::Button> dismissButton;

    // Builds the header, banner and cards from `detailDictionay`; the opener calls it once.
    void updateFeedbackView();
    void loadLogo(const std::string& urlString);
    // Lists the cards of the known codes in the given order; the others are hidden.
    void showFeedbackTypes(const std::vector<std::string>& types);
    void closeView();
    void openFeedbackForm();
    void openBugsForm();
    void openFeatureForm();

    void awakeFromNib() override;
    // The header grows past its least height when its texts need more room at the width; the cards follow it.
    void layoutSubviews() override;

private:
    struct Card {
        std::string_view typeWord;
        std::shared_ptr<ui::View> view;
        std::shared_ptr<ui::Label> title;
        std::shared_ptr<ui::Label> subtitle;
        std::shared_ptr<ui::ImageView> icon;
        std::string_view iconName;
        std::shared_ptr<ui::Button> button;
        std::string_view identifier;
    };
    std::vector<Card> cards() const;
    void styleTexts(const base::Value& branding);
    void placeCards(const std::vector<std::string>& types);
    // Opens the report form of the kind (by its kind word) over the chooser.
    void openForm(std::string_view kindWord);

    // The header's and its texts' places in the interface file: the least room they keep.
    double headerLeastHeight_ = 0;
    gfx::Rect titleLeast_;
    gfx::Rect subtitleLeast_;
};

}  // namespace velk
