#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "agent/SubmissionFixture.hpp"
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/agent/HTMLText.hpp>
#include <velk/ui/AnimationView.hpp>
#include <velk/ui/VectorAnimation.hpp>

namespace velk::testing {
namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find("/" + name) != std::string::npos) return true;
    }
    return false;
}

bool hasColour(const gfx::Image& image) {
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if (image.pixel(x, y) >> 24) return true;
        }
    }
    return false;
}

// What this process has mapped is the point, so this executable holds this one test: any test before it in the
// same process could load the libraries first.
class LazyLibrariesTest : public SubmissionFixture {};

TEST_F(LazyLibrariesTest, TheAnimationAndHTMLLibrariesLoadOnlyWhenTheThanksAndHTMLTextAreShown) {
    // The fixture has started the agent up to its floating button.
    ASSERT_TRUE(manager->customButtonView);
    ASSERT_TRUE(manager->customButtonView->isDescendantOf(window.get()));
    EXPECT_FALSE(mapped("librlottie"));
    EXPECT_FALSE(mapped("libgumbo"));

    manager->showSurvey = true;
    manager->submitFeedback(reportRecord(), "", "", std::nullopt);
    ASSERT_TRUE(waitForRecordPostEnd());
    loop.advance(0.2);
    ASSERT_TRUE(thanksShown());
    const auto logo = manager->viewThanks->logoImage.lock();
    ASSERT_TRUE(waitUntil([&] { return logo->animation() != nullptr; }));
    EXPECT_TRUE(mapped("librlottie"));
    EXPECT_TRUE(logo->isAnimationPlaying());
    const std::shared_ptr<ui::VectorAnimation> animation = logo->animation();
    EXPECT_GT(animation->totalFrames(), 1);
    EXPECT_TRUE(hasColour(animation->render(animation->totalFrames() / 2, 64, 64, 1)));
    EXPECT_FALSE(mapped("libgumbo"));

    const ConfigurationDocument document(manager->detailDictionay);
    const auto banner = htmlToAttributedString(document.bannerText());
    EXPECT_TRUE(mapped("libgumbo"));
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->string(),
              "Your feedback goes straight to the product team. Thank you for helping us improve.");
    bool bold = false;
    for (const auto& run : banner->runs()) bold = bold || (run.text == "product team" && run.attributes.bold);
    EXPECT_TRUE(bold);
}

}  // namespace
}  // namespace velk::testing
