/*
 * Tests the document and photo pickers, the shared PickingService they ask, and UniformType's
 * mapping from file names to types. The fixture presents pickers over a root controller in a key
 * window and installs a handler on the service for each test. A picker sends a Request and gets an
 * Answer back, which it passes to its delegate as URLs, an ImagePickerInfo or a cancel before
 * dismissing itself. The driver advances the fixture loop's clock by a transition duration so
 * presentations and dismissals finish.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/gfx/Canvas.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/ImagePickerController.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/UniformType.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk::ui {
namespace {

using Request = PickingService::Request;
using Picked = std::optional<std::vector<base::URL>>;

// Records what a document picker delivers; onMainThread captures the thread of delivery for the
// test whose answer comes from another thread.
class Documents : public DocumentPickerDelegate {
public:
    void documentPicker(DocumentPickerViewController&, const std::vector<base::URL>& urls) override {
        picked = urls;
        onMainThread = base::RunLoop::main().isMainThread();
    }
    void documentPickerWasCancelled(DocumentPickerViewController&) override { ++cancels; }
    Picked picked;
    bool onMainThread = false;
    int cancels = 0;
};

class Photos : public ImagePickerControllerDelegate {
public:
    void imagePickerControllerDidFinishPicking(ImagePickerController&, const ImagePickerInfo& picked) override {
        info = picked;
    }
    void imagePickerControllerDidCancel(ImagePickerController&) override { ++cancels; }
    std::optional<ImagePickerInfo> info;
    int cancels = 0;
};

// Pickers presented over a root controller; the picking service answers as each test scripts it.
class PickerTest : public velk::testing::MainLoopFixture {
protected:
    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // The service is shared between tests and answerWith's handler captures this fixture, so it is
    // cleared before the fixture goes away.
    void TearDown() override { PickingService::shared().setHandler(nullptr); }

    // The service answers every pick with `picked`, keeping the requests it saw.
    void answerWith(Picked picked) {
        // The handler answers inside the call with its copy of picked, so every request gets the
        // same answer and the delegate hears before presentDocumentPicker returns.
        PickingService::shared().setHandler([this, picked](const Request& request, PickingService::Answer answer) {
            requests.push_back(request);
            answer(picked);
        });
    }

    std::shared_ptr<DocumentPickerViewController> presentDocumentPicker(bool multiple = false) {
        auto picker = std::make_shared<DocumentPickerViewController>(
            std::vector<std::string>{UniformType::kPDF, UniformType::kText}, DocumentPickerViewController::Mode::import);
        picker->allowsMultipleSelection = multiple;
        picker->delegate = documents;
        // After one transition duration the picker is on screen, and the tests show its request
        // has reached the service by then.
        root->present(picker, true);
        driver.advance(ViewController::kTransitionDuration);
        return picker;
    }

    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = folder.file(name);
        // EXPECT rather than ASSERT, since a helper returning a value cannot use ASSERT; the path
        // is returned either way.
        EXPECT_TRUE(base::FileManager::defaultManager().write(path, bytes));
        return path;
    }

    velk::testing::TempDir folder;
    std::shared_ptr<Window> window = std::make_shared<Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    testing::Driver driver{window, loop.clock()};
    std::shared_ptr<Documents> documents = std::make_shared<Documents>();
    std::shared_ptr<Photos> photos = std::make_shared<Photos>();
    std::vector<Request> requests;
};

TEST_F(PickerTest, TheDocumentPickerAsksOnceOnScreenAndHandsOverThePickedFiles) {
    const base::URL file = base::URL::fileURL(write("report.pdf", "%PDF-1.4"));
    answerWith(std::vector<base::URL>{file});
    auto picker = presentDocumentPicker();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].source, Request::Source::documents);
    EXPECT_EQ(requests[0].contentTypes, (std::vector<std::string>{UniformType::kPDF, UniformType::kText}));
    ASSERT_TRUE(documents->picked);
    EXPECT_EQ(documents->picked->front().path(), file.path());
    driver.advance(ViewController::kTransitionDuration);
    // A second transition duration lets the picker's dismissal finish.
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PickerTest, ACancelFromTheServiceOrTheSheetTellsTheDelegateOnce) {
    // An empty optional means cancel: the delegate gets exactly one cancel and no files.
    answerWith(std::nullopt);
    presentDocumentPicker();
    EXPECT_EQ(documents->cancels, 1);
    EXPECT_FALSE(documents->picked);
    driver.advance(ViewController::kTransitionDuration);

    // A service that has not answered yet: the sheet's own Cancel button ends the pick, and the late answer is dropped.
    PickingService::Answer late;
    // This handler keeps the answer without calling it, so the pick stays open until the sheet's
    // Cancel button ends it.
    PickingService::shared().setHandler([&late](const Request&, PickingService::Answer answer) { late = answer; });
    auto picker = presentDocumentPicker();
    ASSERT_TRUE(late);
    ASSERT_TRUE(driver.tap(*driver.findByIdentifier(PickerViewController::kCancelIdentifier)));
    EXPECT_EQ(documents->cancels, 2);
    // The late answer arrives after the cancel; the delegate must still have no files and must not
    // hear a second cancel.
    late(std::vector<base::URL>{base::URL::fileURL(write("late.txt", "late"))});
    driver.advance(ViewController::kTransitionDuration);
    EXPECT_FALSE(documents->picked);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PickerTest, AHostsDialogAnswersLaterFromItsOwnThreadWithSeveralFilesTakenOnTheMainThread) {
    PickingService::Answer pending;
    PickingService::shared().setHandler([&](const Request& request, PickingService::Answer answer) {
        EXPECT_TRUE(base::RunLoop::main().isMainThread());
        requests.push_back(request);
        // The answer is kept for later, so the picker stays open.
        pending = std::move(answer);  // the dialog is open; the user has not chosen yet
    });
    presentDocumentPicker(true);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].allowsMultipleSelection);
    // The two content types expand into these extensions in this order, which is what a host's
    // file dialog filters on.
    EXPECT_EQ(requests[0].fileExtensions(), (std::vector<std::string>{"pdf", "txt", "text", "md", "csv", "json", "log",
                                                                      "html"}));
    // Time passing alone neither delivers nor cancels while the answer is outstanding.
    driver.advance(1);
    EXPECT_FALSE(documents->picked);
    EXPECT_EQ(documents->cancels, 0);

    const std::vector<base::URL> chosen{base::URL::fileURL(write("a.pdf", "%PDF")),
                                        base::URL::fileURL(write("b.txt", "b"))};
    // The answer is given on another thread, but the delegate hears only once the main run loop
    // drains, so onMainThread ends up true.
    std::thread([&pending, chosen] { pending(chosen); }).join();
    base::RunLoop::main().runUntilIdle();
    ASSERT_TRUE(documents->picked);
    EXPECT_EQ(*documents->picked, chosen);
    EXPECT_TRUE(documents->onMainThread);
    driver.advance(ViewController::kTransitionDuration);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PickerTest, WithoutAHandlerEveryPickIsCancelledWithAConsoleLine) {
    velk::testing::ConsoleCapture console;
    PickingService::shared().setHandler(nullptr);
    presentDocumentPicker();
    // With no handler the pick is cancelled at once, and exactly one console error line says why.
    EXPECT_EQ(documents->cancels, 1);
    ASSERT_EQ(console.errors().size(), 1u);
    EXPECT_NE(console.errors()[0].find("No file picker is set"), std::string::npos);
}

TEST_F(PickerTest, ThePhotoPickerGivesAPictureDecodedAndAMovieByItsAddress) {
    // A 4 by 3 canvas at scale 1 gives a PNG that the image case expects decoded back at that
    // size. The movie file's bytes are not valid media, which works only because movies come back
    // by URL without being read.
    gfx::Canvas canvas({4, 3}, 1);
    canvas.fillRect({0, 0, 4, 3}, gfx::Color::systemRed());
    const std::string picture = write("photo.png", *canvas.finish().pngData());
    const std::string movie = write("clip.mp4", "not decoded by the picker");

    const struct {
        std::string path;
        const char* mediaType;
        bool hasImage;
    } cases[] = {{picture, UniformType::kImage, true}, {movie, UniformType::kMovie, false}};
    for (const auto& c : cases) {
        answerWith(std::vector<base::URL>{base::URL::fileURL(c.path)});
        auto picker = std::make_shared<ImagePickerController>();
        picker->mediaTypes = {UniformType::kImage, UniformType::kMovie};
        picker->delegate = photos;
        // Presented without animation, yet the loop still advances so the answer arrives before
        // the checks.
        root->present(picker, false);
        driver.advance(ViewController::kTransitionDuration);
        ASSERT_TRUE(photos->info) << c.path;
        EXPECT_EQ(photos->info->mediaType, c.mediaType);
        EXPECT_EQ(photos->info->originalImage.has_value(), c.hasImage);
        EXPECT_EQ(photos->info->imageURL.has_value(), c.hasImage);
        EXPECT_EQ(photos->info->mediaURL.has_value(), !c.hasImage);
        if (c.hasImage) {
            EXPECT_EQ(photos->info->originalImage->size(), (gfx::Size{4, 3}));
        }
        EXPECT_EQ(requests.back().source, Request::Source::photoLibrary);
        // Cleared so the next case's ASSERT proves a fresh delivery rather than reading the
        // previous one.
        photos->info.reset();
        driver.advance(ViewController::kTransitionDuration);
    }
}

// The folder handler walks its matching files in name order and wraps around. It skips the
// directory even though its name ends in .pdf, gives every match when multiple selection is
// allowed, and gives no names when nothing matches.
TEST_F(PickerTest, AFolderAnswersWithItsNextFileOfTheWantedTypes) {
    write("a-notes.txt", "notes");
    write("b-shot.png", "png");
    write("c-report.pdf", "pdf");
    write("d-clip.mp4", "mp4");
    base::FileManager::defaultManager().createDirectory(folder.file("e-folder.pdf"), true);
    const auto handler = PickingService::folder(folder.path());
    const auto pick = [&handler](Request request) {
        Picked picked;
        // picked is read right after the call, so this relies on the folder handler answering
        // inside it.
        handler(request, [&picked](Picked answer) { picked = std::move(answer); });
        std::vector<std::string> names;
        if (picked) {
            for (const auto& url : *picked) names.push_back(url.lastPathComponent());
        }
        return names;
    };
    // Built in order from the source, the content types and whether multiple selection is allowed.
    const Request documentsOnly{Request::Source::documents, {UniformType::kPDF, UniformType::kText}, false};
    EXPECT_EQ(pick(documentsOnly), std::vector<std::string>{"a-notes.txt"});
    EXPECT_EQ(pick(documentsOnly), std::vector<std::string>{"c-report.pdf"});
    EXPECT_EQ(pick(documentsOnly), std::vector<std::string>{"a-notes.txt"});  // round again; folders never count
    EXPECT_EQ(pick({Request::Source::photoLibrary, {UniformType::kImage, UniformType::kMovie}, true}),
              (std::vector<std::string>{"b-shot.png", "d-clip.mp4"}));
    EXPECT_EQ(pick({Request::Source::photoLibrary, {UniformType::kAudio}, false}), std::vector<std::string>{});
}

// Extensions match regardless of case ("report.PDF"). Unknown or missing extensions give kData,
// and a dot in a folder name does not count as an extension. Every type conforms to kItem.
TEST(UniformTypes, ExtensionsGiveTypesThatConformUpTheirTree) {
    const struct {
        const char* name;
        const char* type;
        const char* conformsTo;
        const char* notTo;
    } cases[] = {
        {"report.PDF", UniformType::kPDF, UniformType::kData, UniformType::kText},
        {"notes.txt", UniformType::kPlainText, UniformType::kText, UniformType::kImage},
        {"shot.jpeg", UniformType::kJPEG, UniformType::kImage, UniformType::kMovie},
        {"clip.mp4", UniformType::kMPEG4, UniformType::kMovie, UniformType::kAudio},
        {"voice.m4a", "com.apple.m4a-audio", UniformType::kAudio, UniformType::kMovie},
        {"archive.unknown", UniformType::kData, UniformType::kItem, UniformType::kContent},
        {"folder.d/no-extension", UniformType::kData, UniformType::kData, UniformType::kText},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UniformType::forFileName(c.name), c.type) << c.name;
        EXPECT_TRUE(UniformType::conforms(c.type, c.conformsTo)) << c.name;
        EXPECT_TRUE(UniformType::conforms(c.type, UniformType::kItem)) << c.name;
        EXPECT_FALSE(UniformType::conforms(c.type, c.notTo)) << c.name;
    }
    EXPECT_EQ(UniformType::forExtension("exe"), std::nullopt);

    // What a host's file dialog filters on.
    const struct {
        std::vector<std::string> types;
        std::vector<std::string> extensions;
    } filters[] = {
        {{UniformType::kPDF, UniformType::kImage}, {"pdf", "jpg", "jpeg", "png", "gif", "heic", "webp", "bmp"}},
        {{UniformType::kMovie, UniformType::kMPEG4}, {"mp4", "m4v", "mov"}},
        {{UniformType::kAudio}, {"m4a", "mp3", "wav"}},
        {{}, {}},
    };
    for (const auto& f : filters) {
        // kMovie and kMPEG4 together still list mp4 only once, and no types give no extensions.
        EXPECT_EQ((Request{Request::Source::documents, f.types, false}.fileExtensions()), f.extensions);
    }
}

}  // namespace
}  // namespace velk::ui
