/*
 * Tests that JSON interface files under a bundle's "ui" folder build view trees and storyboard
 * controllers, and that broken files raise InterfaceFileError naming the file and, where relevant,
 * the outlet. Before each test the fixture registers three test classes by name with the shared
 * ClassRegistry and writes one JSON file per class into a temporary directory. The loaders resolve
 * each "class" key through that registry. BadgeView carries keys of its own declared in describe,
 * FloatingButtonView has outlets, actions and a gesture wired from its file, and SurveyScreen is a
 * controller whose view comes from a storyboard scene. The error cases run as a parameterised
 * suite over the same fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/ui/Button.hpp>
#include <velk/ui/ClassRegistry.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/InterfaceClass.hpp>
#include <velk/ui/InterfaceFileError.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/Label.hpp>
#include <velk/ui/Storyboard.hpp>
#include <velk/ui/TapGestureRecognizer.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/TextView.hpp>
#include <velk/ui/ViewController.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

using namespace velk;

namespace {

// A view with one required outlet and two file keys of its own; describe adds "count" and "style"
// to the view keys it inherits, and the keyOfAnotherClass case shows those keys are rejected on
// other classes.
class BadgeView : public ui::View {
public:
    // A file whose BadgeView has no subview with outlet "badgeLabel" fails to load, as the
    // nestedOutlets case expects even for a plain subview entry.
    BadgeView() { declareOutlet("badgeLabel", badgeLabel); }
    std::string className() const override { return "BadgeView"; }
    static void describe(ui::InterfaceClass<BadgeView>& c) {
        c.property("count", [](BadgeView& b, int count) { b.count = count; });
        // The map turns names in the file into enum values: kBadge's "number" gives Style::number,
        // while a name outside the map such as "star" fails with a message listing "dot, number".
        c.property("style", &BadgeView::setStyle, {{"dot", Style::dot}, {"number", Style::number}});
    }
    enum class Style { dot, number };
    void setStyle(Style chosen) { style = chosen; }
    std::weak_ptr<ui::Label> badgeLabel;
    int count = 0;
    Style style = Style::dot;
};

// Root class of kFloatingButton; its outlets are filled from subviews by their "outlet" key, and
// its counters let the tests prove which action or gesture fired.
class FloatingButtonView : public ui::View {
public:
    FloatingButtonView() {
        declareOutlet("buttonFeedback", buttonFeedback);
        declareOutlet("labelFeedback", labelFeedback);
        declareOutlet("iconFeedback", iconFeedback);
        // Unlike the three outlets above, this one is declared with false; the missingOutlet case
        // omits both iconFeedback and badge and expects the error to name iconFeedback.
        declareOutlet("badge", badge, false);
        // The selector string, trailing colon included, must match the "selector" value in the
        // file exactly, as "openFeedbackPage:" does in kFloatingButton's touchUpInside action.
        registerAction("openFeedbackPage:", [this](const auto&) { ++opened; });
        registerAction("backgroundTapped:", [this](const auto&) { ++backgroundTaps; });
    }
    std::string className() const override { return "FloatingButtonView"; }
    // The test expects awoken to be true, which holds only if outlets are connected before this
    // hook runs.
    void awakeFromNib() override { awoken = buttonFeedback.lock() != nullptr; }

    std::weak_ptr<ui::Button> buttonFeedback;
    std::weak_ptr<ui::Label> labelFeedback;
    std::weak_ptr<ui::ImageView> iconFeedback;
    std::weak_ptr<BadgeView> badge;
    int opened = 0, backgroundTaps = 0;
    bool awoken = false;
};

// Controller for the "Survey" storyboard scene; submitButton is connected from the scene's view,
// and the test reads it only after that view has been loaded.
class SurveyScreen : public ui::ViewController {
public:
    SurveyScreen() {
        declareOutlet("submitButton", submitButton);
        registerAction("submitTapped", [this](const auto&) { ++submits; });
    }
    std::string className() const override { return "SurveyScreen"; }
    // The test expects this flag to be false after instantiation and true once the controller
    // becomes a window's root.
    void viewDidLoad() override { loaded = true; }
    std::weak_ptr<ui::Button> submitButton;
    int submits = 0;
    bool loaded = false;
};

// Frames are [x, y, width, height] and colours appear as hex strings, names or [r, g, b, a]
// arrays. The BadgeView entry has "nib": true and no keys of its own, yet the test expects count 3
// and a badgeLabel reading "1", so that subview is built from BadgeView.json.
const char* kFloatingButton = R"({
  "class": "FloatingButtonView", "frame": [0, 0, 84, 18], "backgroundColor": "#FF0000", "cornerRadius": 4,
  "maskedCorners": ["topLeft", "topRight"], "accessibilityIdentifier": "floating",
  "gestures": [{"class": "TapGestureRecognizer", "selector": "backgroundTapped:", "cancelsTouchesInView": false}],
  "subviews": [
    {"class": "Button", "outlet": "buttonFeedback", "frame": [0, 0, 60, 18], "tag": 5,
     "title": {"normal": "Feedback", "highlighted": "Pressed"}, "titleColor": "white", "font": {"size": 13, "weight": "medium"},
     "actions": [{"event": "touchUpInside", "selector": "openFeedbackPage:"}]},
    {"class": "Label", "outlet": "labelFeedback", "frame": [60, 0, 24, 18], "text": "Hi", "textAlignment": "center",
     "numberOfLines": 0, "textColor": [0, 0, 1, 1]},
    {"class": "ImageView", "outlet": "iconFeedback", "frame": [0, 0, 10, 10], "hidden": true, "contentMode": "scaleAspectFit"},
    {"class": "BadgeView", "nib": true, "outlet": "badge", "frame": [70, 2, 10, 10]}
  ]})";

const char* kBadge = R"({"class": "BadgeView", "count": 3, "style": "number", "subviews": [{"class": "Label", "outlet": "badgeLabel", "text": "1"}]})";

// "initialScene" names the scene that instantiateInitialViewController builds; each scene pairs a
// controller class with the view tree it loads.
const char* kSurvey = R"({"initialScene": "Survey", "scenes": [
  {"identifier": "Survey", "class": "SurveyScreen", "view": {"class": "View", "backgroundColor": "white", "subviews": [
     {"class": "Button", "outlet": "submitButton", "frame": [20, 20, 100, 44], "title": "Send",
      "actions": [{"event": "touchUpInside", "selector": "submitTapped"}]}]}}]})";

class InterfaceFiles : public velk::testing::MainLoopFixture {
protected:
    velk::testing::TempDir dir;
    // Loads resolve a name to the file written by write, so load("Broken", bundle) reads
    // Broken.json under the temporary directory's ui folder.
    gfx::Bundle bundle{dir.path()};

    void SetUp() override {
        auto& registry = ui::ClassRegistry::shared();
        // Registering again in every SetUp is allowed because adding the same class under the same
        // name changes nothing, as ANameBelongsToOneClass checks.
        registry.add<BadgeView>("BadgeView");
        registry.add<FloatingButtonView>("FloatingButtonView");
        registry.add<SurveyScreen>("SurveyScreen");
        // The ui folder has to exist first, since std::ofstream creates files but not directories.
        std::filesystem::create_directories(dir.path() + "/ui");
        write("FloatingButtonView", kFloatingButton);
        write("BadgeView", kBadge);
        write("SurveyScreen", kSurvey);
    }
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before any loader reads it.
    void write(const std::string& name, const std::string& json) { std::ofstream(dir.path() + "/ui/" + name + ".json") << json; }
};

TEST_F(InterfaceFiles, BuildsTheTreeWithPropertiesOutletsActionsAndGestures) {
    // loadFromNib looks in the framework bundle rather than the fixture's bundle. The test points
    // that bundle at the temporary directory and restores the old path right after loading, so
    // later tests see it unchanged.
    std::string previous = gfx::Bundle::framework().path();
    gfx::Bundle::framework().setPath(dir.path());
    auto view = ui::View::loadFromNib<FloatingButtonView>();
    gfx::Bundle::framework().setPath(previous);

    EXPECT_TRUE(view->awoken);
    EXPECT_EQ(view->frame(), (gfx::Rect{0, 0, 84, 18}));
    EXPECT_EQ(view->backgroundColor(), gfx::Color::rgba(1, 0, 0));
    // The names "topLeft" and "topRight" are expected to become the matching corner flags OR-ed
    // into one mask.
    EXPECT_EQ(view->layer().maskedCorners, ui::kMinXMinYCorner | ui::kMaxXMinYCorner);
    auto button = view->buttonFeedback.lock();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->title(ui::ControlState::highlighted), "Pressed");
    EXPECT_EQ(button->title(ui::ControlState::selected), "Feedback");  // falls back to normal
    EXPECT_EQ(button->titleLabel()->font().pointSize(), 13);
    // The array [0, 0, 1, 1] is read as red, green, blue and alpha, giving opaque blue.
    EXPECT_EQ(view->labelFeedback.lock()->textColor(), gfx::Color::rgba(0, 0, 1));
    EXPECT_TRUE(view->iconFeedback.lock()->isHidden());
    ASSERT_TRUE(view->badge.lock());
    EXPECT_EQ(view->badge.lock()->badgeLabel.lock()->text(), "1");
    // Keys a class declares itself, next to the view keys it inherits.
    EXPECT_EQ(view->badge.lock()->count, 3);
    EXPECT_EQ(view->badge.lock()->style, BadgeView::Style::number);

    // The driver hit-tests through a window, so the loaded view is placed in one at its file
    // frame, which starts at the window origin.
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->addSubview(view);
    ui::testing::Driver driver(window, loop.clock());
    EXPECT_TRUE(driver.tap(*button));
    EXPECT_EQ(view->opened, 1);
    EXPECT_EQ(view->backgroundTaps, 0);  // the button keeps its tap from the view's recogniser
    // Labels take no touches: a tap on one reaches the view's own recogniser through the badge under it.
    auto label = view->labelFeedback.lock();
    // tapAt takes window coordinates. The label's frame [60, 0, 24, 18] centres at (72, 9), a
    // point that also falls inside the badge frame [70, 2, 10, 10]. The tap must therefore pass
    // through both to reach the recogniser.
    driver.tapAt(label->convertToWindow({label->bounds().midX(), label->bounds().midY()}));
    EXPECT_EQ(view->backgroundTaps, 1);
}

TEST_F(InterfaceFiles, StoryboardScenesConnectToTheirController) {
    // Reads SurveyScreen.json from the fixture's bundle; the file is a storyboard with scenes, not
    // a single view tree.
    auto storyboard = ui::Storyboard::named("SurveyScreen", bundle);
    auto screen = std::dynamic_pointer_cast<SurveyScreen>(storyboard->instantiateViewController("Survey"));
    ASSERT_TRUE(screen);
    // Instantiating a scene does not load its view; setRootViewController below does, which is
    // what calls viewDidLoad.
    EXPECT_FALSE(screen->isViewLoaded());
    auto window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    window->setRootViewController(screen);
    EXPECT_TRUE(screen->loaded);
    ui::testing::Driver driver(window, loop.clock());
    EXPECT_TRUE(driver.tap(*screen->submitButton.lock()));
    EXPECT_EQ(screen->submits, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SurveyScreen>(storyboard->instantiateInitialViewController()));
    // An identifier that matches no scene throws instead of returning null.
    EXPECT_THROW(storyboard->instantiateViewController("Missing"), ui::InterfaceFileError);
}

TEST_F(InterfaceFiles, TextFieldsAndTextViewsTakeTheirTextAndLook) {
    // Written under a fresh name after SetUp; these keys are accepted only because TextField and
    // TextView declare them, unlike plain View.
    write("TextInputs", R"({"class": "View", "subviews": [
      {"class": "TextField", "tag": 1, "text": "Ada", "placeholder": "Name", "font": {"size": 17}, "textColor": "#FF0000",
       "textAlignment": "center", "borderStyle": "line", "secureTextEntry": true},
      {"class": "TextView", "tag": 2, "text": "Long", "font": {"size": 15}, "textColor": "#0000FF",
       "textAlignment": "right", "editable": false, "textContainerInset": [1, 2, 3, 4]}]})");
    // load returns a generic object, so the root is cast to View and the two children are found by
    // their "tag" values.
    auto root = std::dynamic_pointer_cast<ui::View>(ui::InterfaceLoader::load("TextInputs", bundle));
    ASSERT_TRUE(root);
    auto field = std::dynamic_pointer_cast<ui::TextField>(root->viewWithTag(1));
    auto text = std::dynamic_pointer_cast<ui::TextView>(root->viewWithTag(2));
    ASSERT_TRUE(field && text);

    EXPECT_EQ(field->text(), "Ada");
    EXPECT_EQ(field->placeholder(), "Name");
    EXPECT_EQ(field->font().pointSize(), 17);
    EXPECT_EQ(field->textColor(), gfx::Color::rgba(1, 0, 0));
    EXPECT_EQ(field->textAlignment(), gfx::TextAlignment::center);
    EXPECT_EQ(field->borderStyle(), ui::TextField::BorderStyle::line);
    EXPECT_TRUE(field->isSecureTextEntry());

    EXPECT_EQ(text->text(), "Long");
    EXPECT_EQ(text->font().pointSize(), 15);
    EXPECT_EQ(text->textColor(), gfx::Color::rgba(0, 0, 1));
    EXPECT_EQ(text->textAlignment(), gfx::TextAlignment::right);
    EXPECT_FALSE(text->isEditable());
    // The four inset numbers are expected in the same order in EdgeInsets.
    EXPECT_EQ(text->textContainerInset(), (gfx::EdgeInsets{1, 2, 3, 4}));
}

// One failing load per row: name becomes the test's suffix, messagePart must appear in what(), and
// outlet is the expected e.outlet(), empty when the error concerns no outlet.
struct ErrorCase {
    const char* name;
    const char* json;  // nullptr: no file at all
    const char* messagePart;
    const char* outlet;
};

class InterfaceFileErrors : public InterfaceFiles, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(InterfaceFileErrors, NameTheFileAndTheOutlet) {
    const ErrorCase& c = GetParam();
    // With json null nothing is written, so the load fails with "not found".
    if (c.json) write("Broken", c.json);
    try {
        ui::InterfaceLoader::load("Broken", bundle);
        // Reached only when load returns without throwing; FAIL ends the test there.
        FAIL() << "no error for " << c.name;
    } catch (const ui::InterfaceFileError& e) {
        // The error names the file without its folder, and what() must repeat that name as well.
        EXPECT_EQ(e.file(), "Broken.json");
        EXPECT_EQ(e.outlet(), c.outlet);
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Broken.json"), std::string::npos) << e.what();
    }
}

// Each row fails for a single reason. badValue shows a two-number frame rejected with the expected
// [x, y, width, height] form. badReference shows an action "target" that must name an object id
// defined in the same file.
const ErrorCase kErrorCases[] = {
        ErrorCase{"missingFile", nullptr, "not found", ""},
        ErrorCase{"malformed", "{\"class\": ", "unreadable", ""},
        ErrorCase{"missingOutlet",
                  R"({"class": "FloatingButtonView", "subviews": [{"class": "Button", "outlet": "buttonFeedback"},
                      {"class": "Label", "outlet": "labelFeedback"}]})",
                  "\"iconFeedback\" of FloatingButtonView is not connected", "iconFeedback"},
        ErrorCase{"wrongOutletClass",
                  R"({"class": "FloatingButtonView", "subviews": [{"class": "Label", "outlet": "buttonFeedback"}]})",
                  "cannot hold a Label", "buttonFeedback"},
        ErrorCase{"unknownOutlet", R"({"class": "View", "subviews": [{"class": "Label", "outlet": "nothing"}]})",
                  "View has no outlet \"nothing\"", "nothing"},
        ErrorCase{"nestedOutlets", R"({"class": "View", "subviews": [{"class": "BadgeView"}]})",
                  "\"badgeLabel\" of BadgeView is not connected", "badgeLabel"},
        ErrorCase{"unknownClass", R"({"class": "Nowhere"})", "\"Nowhere\" is not registered", ""},
        ErrorCase{"unknownProperty", R"({"class": "View", "textColor": "white"})", "\"textColor\" is no property of View", ""},
        ErrorCase{"badValue", R"({"class": "View", "frame": [1, 2]})", "[x, y, width, height]", ""},
        ErrorCase{"keyOfAnotherClass", R"({"class": "Label", "count": 2})", "\"count\" is no property of Label", ""},
        ErrorCase{"unknownName", R"({"class": "BadgeView", "style": "star", "subviews": [{"class": "Label", "outlet": "badgeLabel"}]})",
                  "\"style\" must be one of dot, number", ""},
        ErrorCase{"badReference",
                  R"({"class": "View", "subviews": [{"class": "Button", "actions": [{"event": "touchUpInside", "selector": "x", "target": "ghost"}]}]})",
                  "no object has the id \"ghost\"", ""}};

TEST_F(InterfaceFiles, ANameBelongsToOneClass) {
    auto& registry = ui::ClassRegistry::shared();
    registry.add<BadgeView>("BadgeView");  // the same class again changes nothing
    try {
        // A different class under a taken name throws std::logic_error whose message is expected
        // to contain the quoted name, "BadgeView;" and the other class's name.
        registry.add<SurveyScreen>("BadgeView");
        FAIL() << "a second class took the name";
    } catch (const std::logic_error& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("\"BadgeView\""), std::string::npos) << message;
        EXPECT_NE(message.find("BadgeView;"), std::string::npos) << message;
        EXPECT_NE(message.find("SurveyScreen"), std::string::npos) << message;
    }
    // The failed add leaves the name bound to its first class.
    EXPECT_TRUE(std::dynamic_pointer_cast<BadgeView>(registry.make("BadgeView")));
}

// gtest requires unique alphanumeric suffixes, so each row's name must be one.
INSTANTIATE_TEST_SUITE_P(Cases, InterfaceFileErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
