// The toolkit's end-to-end check: a form screen from an interface file (labelled text fields in a stack
// inside a scroll view, a star control, a submit button) laid out at two phone sizes, then with the
// simulated keyboard up.
#include <gtest/gtest.h>

#include <velk/base/NotificationCenter.hpp>
#include "platform/ui/GeometryPrinting.hpp"
#include "platform/ui/UITestBundle.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/ui/Button.hpp>
#include <velk/ui/InterfaceLoader.hpp>
#include <velk/ui/Keyboard.hpp>
#include <velk/ui/ScrollView.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/StarRatingView.hpp>
#include <velk/ui/TextField.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::ui {
namespace {

// One screen size under test, with the safe area insets the window reports for it.
struct Phone {
    const char* name;
    gfx::Size size;
    gfx::EdgeInsets safeArea;
};

// Tall phone: 47 at the top and 34 at the bottom. Short phone: 20 at the top only.
const Phone kPhones[] = {{"390x844", {390, 844}, {47, 0, 34, 0}}, {"375x667", {375, 667}, {20, 0, 0, 0}}};

class SampleFormScreenTest : public velk::testing::MainLoopFixture, public ::testing::WithParamInterface<Phone> {
protected:
    // Runs once per phone. The window has to exist before the driver, so the driver is built here
    // rather than as a member initializer.
    void SetUp() override {
        const Phone& phone = GetParam();
        window = std::make_shared<Window>(gfx::Rect{{0, 0}, phone.size});
        window->setSafeAreaInsets(phone.safeArea);
        // dynamic_pointer_cast yields null if the loaded root is not a View, and the ASSERT then
        // ends the test.
        root = std::dynamic_pointer_cast<View>(InterfaceLoader::load("SampleFormScreen", ui::testing::testBundle()));
        ASSERT_TRUE(root);
        root->setFrame(window->bounds());
        // The flexible mask keeps the root the size of the window.
        root->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        window->addSubview(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::testing::Driver>(window, loop.clock());
        // Lays the window out once, so every test reads solved frames.
        window->layoutIfNeeded();
    }

    template <class T>
    std::shared_ptr<T> find(const std::string& id) const {
        // Returns null if no view has the identifier or the view is not of type T. Each test
        // asserts the result before using it.
        return std::dynamic_pointer_cast<T>(driver->findByIdentifier(id));
    }
    // Converts the bounds with no target view, which these tests compare against window-space
    // frames such as the keyboard's.
    gfx::Rect inWindow(const View& view) const { return view.convert(view.bounds(), nullptr); }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> root;
    std::unique_ptr<ui::testing::Driver> driver;
};

TEST_P(SampleFormScreenTest, LaysOutAndRendersAtThePhoneSize) {
    const Phone& phone = GetParam();
    double width = phone.size.width, height = phone.size.height;
    auto scroll = find<ScrollView>("scroll");
    auto stack = find<StackView>("stack");
    auto submit = find<Button>("submit");
    auto stars = find<StarRatingView>("stars");
    ASSERT_TRUE(scroll && stack && submit && stars);

    // For the tall phone: y = 844 - 34 - 10 - 45 = 755 and width = 390 - 40 = 350. For the short
    // phone: y = 667 - 0 - 10 - 45 = 612.
    EXPECT_EQ(submit->frame(), (gfx::Rect{20, height - phone.safeArea.bottom - 10 - 45, width - 40, 45}));
    // The scroll view fills from the safe area's top down to 8 above the button. Tall phone: 755 -
    // 8 - 47 = 700. Short phone: 612 - 8 - 20 = 584.
    EXPECT_EQ(scroll->frame(), (gfx::Rect{0, phone.safeArea.top, width, submit->frame().y() - 8 - phone.safeArea.top}));
    EXPECT_EQ(stack->frame().x(), 20);
    EXPECT_EQ(stack->frame().y(), 20);
    EXPECT_EQ(stack->frame().width(), width - 40);
    // The stack sits 20 from the top, and the content is 40 taller than the stack, which leaves 20
    // of space on each side.
    EXPECT_EQ(scroll->contentSize(), (gfx::Size{width, stack->frame().height() + 40}));

    // Each field sits under its label, as wide as the column; the rows follow one another 16 apart.
    double previousBottom = -1;
    for (const char* id : {"name", "email", "company"}) {
        auto field = find<TextField>(id);
        ASSERT_TRUE(field) << id;
        gfx::Rect box = inWindow(*field);
        EXPECT_EQ(box.width(), width - 40) << id;
        EXPECT_EQ(box.height(), 44) << id;
        // Each field's superview is its row, and the row's first subview is taken to be its label.
        View* row = field->superviewPtr();
        gfx::Rect label = row->subviews().front()->frame();
        EXPECT_GT(label.height(), 0) << id;
        EXPECT_EQ(field->frame().y(), label.maxY() + 6) << id;
        gfx::Rect rowFrame = row->frame();
        // previousBottom starts at -1, so the first row has no row above it to measure from.
        if (previousBottom >= 0) {
            EXPECT_EQ(rowFrame.y(), previousBottom + 16) << id;
        }
        previousBottom = rowFrame.maxY();
    }
    EXPECT_EQ(stars->frame().height(), 40);
    EXPECT_EQ(stars->frame().width(), width - 40);

    // What a person sees: the button's colour under its title's corner, the first star filled once rated.
    stars->setValue(1);
    // A snapshot at scale 1 lets window points index pixels directly.
    gfx::Image picture = driver->snapshot(1);
    gfx::Rect button = inWindow(*submit);
    // Six points in from the button's corner is its background, clear of the title.
    EXPECT_EQ(picture.colorAt(int(button.x() + 6), int(button.y() + 6)), gfx::Color::systemBlue());
    // starRect(0) is the first star in the control's own space. Converting it to the window gives
    // the pixel to sample.
    gfx::Rect star = stars->convert(stars->starRect(0), nullptr);
    EXPECT_EQ(picture.colorAt(int(star.midX()), int(star.midY())), gfx::Color::rgba(1, 149.0 / 255, 0));
    // The PNG is written to a temporary folder, so the test leaves no files behind.
    velk::testing::TempDir folder;
    EXPECT_TRUE(driver->savePNG(folder.path() + "/sample-" + phone.name + ".png"));
}

TEST_P(SampleFormScreenTest, StaysLaidOutWithTheKeyboardUp) {
    auto scroll = find<ScrollView>("scroll");
    auto submit = find<Button>("submit");
    auto company = find<TextField>("company");
    ASSERT_TRUE(scroll && submit && company);
    // Saved so the test can later show that only the scroll offset changed when the keyboard
    // appeared.
    gfx::Rect scrollBefore = scroll->frame(), submitBefore = submit->frame(), fieldBefore = company->frame();
    gfx::Size contentBefore = scroll->contentSize();

    // What a screen does on will-show: inset its scroll view by the covered part and bring the field into view.
    auto token = base::NotificationCenter::defaultCenter().addObserver(
        Keyboard::kWillShowNotification, [&](const base::Notification& note) {
            auto keyboard = Keyboard::frameEnd(note.userInfo);
            ASSERT_TRUE(keyboard && Keyboard::animationDuration(note.userInfo));
            // The part of the scroll view below the keyboard's top edge, clamped to 0 when the
            // keyboard covers none of it.
            double covered = std::max(0.0, inWindow(*scroll).maxY() - keyboard->y());
            scroll->setContentInset({0, 0, covered, 0});
            scroll->setScrollIndicatorInsets({0, 0, covered, 0});
            gfx::Rect field = company->convert(company->bounds(), scroll.get());
            // The bottom of the part of the content that is not covered, measured in content
            // coordinates.
            double visibleBottom = scroll->contentOffset().y + scroll->bounds().height() - covered;
            // Scrolls so that the field's bottom sits 8 above the keyboard. For example, offset 0,
            // height 700 and covered 300 give visibleBottom 400, so a field ending at 450 moves
            // the offset to 58.
            if (field.maxY() + 8 > visibleBottom) {
                View::animate(*Keyboard::animationDuration(note.userInfo), [&] {
                    scroll->setContentOffset({0, scroll->contentOffset().y + field.maxY() + 8 - visibleBottom});
                });
            }
        });
    // Typing into the field is what shows the keyboard and posts the will-show notification that
    // the observer handles.
    ASSERT_TRUE(driver->typeText(*company, "Velk"));
    window->layoutIfNeeded();
    gfx::Rect keyboard = Keyboard::of(*window).frame();
    EXPECT_TRUE(Keyboard::of(*window).isVisible());
    // The field ends above the keyboard and still starts below the scroll view's top, so it is
    // fully visible.
    EXPECT_LE(inWindow(*company).maxY(), keyboard.y());
    EXPECT_GE(inWindow(*company).y(), inWindow(*scroll).y());
    EXPECT_EQ(company->text(), "Velk");
    // Nothing moved but the content offset.
    EXPECT_EQ(scroll->frame(), scrollBefore);
    EXPECT_EQ(submit->frame(), submitBefore);
    EXPECT_EQ(company->frame(), fieldBefore);
    EXPECT_EQ(scroll->contentSize(), contentBefore);
    velk::testing::TempDir folder;
    EXPECT_TRUE(driver->savePNG(folder.path() + "/sample-keyboard-" + std::string(GetParam().name) + ".png"));

    // Hiding the keyboard must leave the scroll view's frame as it was.
    driver->hideKeyboard();
    EXPECT_FALSE(Keyboard::of(*window).isVisible());
    EXPECT_EQ(scroll->frame(), scrollBefore);
}

// Names each instance by height: 844 becomes Tall and 667 becomes Short. These names must differ
// between instances.
INSTANTIATE_TEST_SUITE_P(Phones, SampleFormScreenTest, ::testing::ValuesIn(kPhones),
                         [](const auto& info) { return std::string(info.param.size.height > 700 ? "Tall" : "Short"); });

}  // namespace
}  // namespace velk::ui
