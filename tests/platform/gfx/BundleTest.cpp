/*
 * Checks that a Bundle, a folder of resources on disk, finds images, named files and JSON in it.
 * Images are chosen by screen scale, files are read again after they change, and errors name the
 * file that failed. Relative folders are fixed against the working folder at the moment they are
 * given. The framework bundle can be pointed elsewhere, and a program started by a relative name
 * still finds its own resources.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include <velk/base/FileManager.hpp>
#include <velk/gfx/Bundle.hpp>
#include "support/TempDir.hpp"
#include "support/WorkingDirectory.hpp"

using velk::gfx::Bundle;
using velk::gfx::Image;

namespace {

// Writes a square PNG of the given pixel size, creating its folders first; a failed write ends
// only this helper, not the calling test.
void writeImage(const std::string& path, int pixels) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(velk::base::FileManager::defaultManager().write(path, *Image(pixels, pixels).pngData()));
}

}  // namespace

// For "icon" at screen scale 3 there is no 3x or larger file, so the 2x is the best smaller one;
// "only" exists just at 3x, so it serves scale 1 as the larger choice.
TEST(BundleTest, ImagesPreferTheScreenScaleThenLargerThenSmaller) {
    velk::testing::TempDir dir;
    writeImage(dir.file("icon.png"), 10);
    writeImage(dir.file("icon@2x.png"), 20);
    writeImage(dir.file("images/only@3x.png"), 30);
    writeImage(dir.file("images/flat.png"), 10);
    // Text saved under a PNG name at 2x, so that choosing it would fail to load.
    velk::base::FileManager::defaultManager().write(dir.file("broken@2x.png"), "not a png");
    writeImage(dir.file("broken.png"), 10);
    Bundle bundle(dir.path());
    struct Case {
        const char* name;
        double screenScale;
        // The scale the chosen image must report, or 0 where no image may be found.
        double scale;  // 0: none
    } cases[] = {
        {"icon", 1, 1},   {"icon", 2, 2},   {"icon", 3, 2},       {"icon.png", 2, 2},
        {"only", 1, 3},   {"flat", 3, 1},   {"broken", 2, 1},     // an unreadable file is passed over
        {"missing", 2, 0}, {"", 1, 0},
    };
    for (const auto& c : cases) {
        auto image = bundle.image(c.name, c.screenScale);
        // Asserted so that a missing image never reaches the dereferences below.
        ASSERT_EQ(image.has_value(), c.scale != 0) << c.name << " @" << c.screenScale;
        if (!image) continue;
        EXPECT_EQ(image->scale(), c.scale) << c.name << " @" << c.screenScale;
        // Pixels divided by scale give the points: 20 / 2 and 30 / 3 both come to 10.
        EXPECT_EQ(image->size().width, 10) << c.name;  // every variant is 10 points wide
    }
    // A Bundle with no folder finds nothing, and one built on a folder that does not exist reports
    // that.
    EXPECT_FALSE(Bundle().image("icon"));
    EXPECT_FALSE(Bundle(dir.file("absent")).exists());
}

// The extension is matched exactly, and a failed JSON read leaves a description that names the
// file: the bare file name for bad JSON, the folder and file for a missing one.
TEST(BundleTest, ResourcePathsAndJSONWithReasons) {
    velk::testing::TempDir dir;
    auto& files = velk::base::FileManager::defaultManager();
    std::filesystem::create_directories(dir.file("ui"));
    files.write(dir.file("ui/Good.json"), R"({"class": "View"})");
    files.write(dir.file("ui/Bad.json"), "{oops");
    files.write(dir.file("notes.txt"), "hi");
    Bundle bundle(dir.path());

    EXPECT_EQ(bundle.pathForResource("notes", "txt"), dir.file("notes.txt"));
    EXPECT_FALSE(bundle.pathForResource("notes", "md"));
    EXPECT_FALSE(bundle.pathForResource("ui", ""));  // a folder is not a resource

    auto good = bundle.json("Good", "ui");
    ASSERT_TRUE(good);
    EXPECT_EQ((*good)["class"], "View");

    velk::base::Error error;
    EXPECT_FALSE(bundle.json("Bad", "ui", &error));
    EXPECT_NE(error.description.find("Bad.json"), std::string::npos) << error.description;
    EXPECT_FALSE(bundle.json("Missing", "ui", &error));
    EXPECT_NE(error.description.find("ui/Missing.json"), std::string::npos) << error.description;
}

// Each lookup reads the disk again, so a changed image or JSON file gives the new content, and one
// made invalid or deleted gives nothing.
TEST(BundleTest, AFileChangedOnDiskIsReadAgain) {
    velk::testing::TempDir dir;
    auto& files = velk::base::FileManager::defaultManager();
    writeImage(dir.file("icon.png"), 10);
    std::filesystem::create_directories(dir.file("ui"));
    files.write(dir.file("ui/Screen.json"), R"({"class": "View"})");
    Bundle bundle(dir.path());
    ASSERT_EQ(bundle.image("icon")->size().width, 10);
    ASSERT_EQ((*bundle.json("Screen", "ui"))["class"], "View");

    writeImage(dir.file("icon.png"), 12);
    files.write(dir.file("ui/Screen.json"), R"({"class": "Label"})");
    EXPECT_EQ(bundle.image("icon")->size().width, 12);
    EXPECT_EQ((*bundle.json("Screen", "ui"))["class"], "Label");
    files.write(dir.file("ui/Screen.json"), "{oops");
    EXPECT_FALSE(bundle.json("Screen", "ui"));
    std::filesystem::remove(dir.file("icon.png"));
    EXPECT_FALSE(bundle.image("icon"));
}

// The framework bundle is one shared object, so its path is put back before the test ends for the
// tests that run after it in this process.
TEST(BundleTest, FrameworkBundleCanBeRedirected) {
    Bundle& framework = Bundle::framework();
    std::string original = framework.path();
    EXPECT_FALSE(original.empty());
    framework.setPath("/elsewhere");
    EXPECT_EQ(Bundle::framework().path(), "/elsewhere");
    framework.setPath(original);
    EXPECT_TRUE(Bundle::main().path().empty());
}

// Both a path given to the constructor and one given to setPath are made absolute and tidied at
// once, so "./x/../assets/" becomes the assets folder itself. Moving the working folder afterwards
// must not change where either bundle looks.
TEST(BundleTest, FoldersGivenRelativeStayPutWhenTheProgramMoves) {
    velk::testing::TempDir dir, elsewhere;
    std::filesystem::create_directories(dir.file("assets"));
    velk::base::FileManager::defaultManager().write(dir.file("assets/notes.txt"), "hi");
    velk::testing::WorkingDirectory working(dir.path());
    Bundle given("assets");
    Bundle set;
    set.setPath("./x/../assets/");
    working.change(elsewhere.path());
    for (const Bundle* bundle : {&given, &set}) {
        EXPECT_EQ(bundle->path(), dir.file("assets"));
        EXPECT_EQ(bundle->pathForResource("notes", "txt"), dir.file("assets/notes.txt"));
    }
}

// A program started by a relative name (./host) that changes its folder before it first draws still finds the
// resources shipped beside it. Run in a child started so, as the first use of the framework bundle there.
TEST(BundleTest, AProgramStartedByARelativeNameFindsItsResourcesAfterMoving) {
    // In the child: leave the program's folder before the framework bundle is first used, then
    // look for a file that ships with it.
    if (std::getenv("VELK_BUNDLE_CHILD")) {
        std::filesystem::current_path("/");
        EXPECT_TRUE(Bundle::framework().pathForResource("CustomButtonView", "json", "ui")) << Bundle::framework().path();
        return;
    }
    // The parent finds its own executable, moves into its folder and starts it as "./name", so the
    // child's argv[0] is relative.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    velk::testing::WorkingDirectory working(program.parent_path().string());
    std::string name = "./" + program.filename().string();
    // The filter makes the child run this test alone.
    char* argv[] = {name.data(), const_cast<char*>("--gtest_filter=BundleTest.AProgramStartedByARelativeName*"), nullptr};
    std::vector<char*> env{const_cast<char*>("VELK_BUNDLE_CHILD=1")};
    // The child gets this environment minus any VELK_RESOURCES_DIR, so it cannot be handed the
    // resource folder that way.
    for (char** variable = environ; *variable; ++variable)
        if (std::string_view(*variable).rfind("VELK_RESOURCES_DIR=", 0) != 0) env.push_back(*variable);
    env.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, name.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child exits with 0 only if its test passed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's status: " << status;
}
