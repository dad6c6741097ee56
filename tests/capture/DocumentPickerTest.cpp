/*
 * Tests a document picker that a host presents over its root view controller. A scripted picking
 * service answers each request with file URLs or a cancel, and the tests check what the picker
 * hands to its delegate. The pick helper installs the script, calls displayPicker and advances the
 * driver two transition durations, so the sheet both appears and leaves. Picked documents arrive
 * unopened, and opened() reads them through the main run loop. Teardown clears the shared
 * service's handler, so a script that captures this fixture cannot answer after the test ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ConsoleCapture.hpp"
#include "support/MainLoopFixture.hpp"
#include "support/TempDir.hpp"
#include <velk/base/FileManager.hpp>
#include <velk/base/RunLoop.hpp>
#include <velk/capture/DocumentPicker.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/UniformType.hpp>
#include <velk/ui/Window.hpp>
#include <velk/ui/testing/Driver.hpp>

namespace velk {
namespace {

// Keeps every document the picker hands over, in call order, including the null ones a cancel or
// an unreadable file produces. Tests use it to count calls and to look at the latest one.
class Receiver : public DocumentDelegate {
public:
    void didPickDocument(std::shared_ptr<Document> document) override { received.push_back(std::move(document)); }
    std::vector<std::shared_ptr<Document>> received;
};

// A host's picker over its root controller; the picking service answers as each test scripts it.
class DocumentPickerTest : public testing::MainLoopFixture {
protected:
    // The picker presents over root, so root has to sit in a key, visible window before any pick.
    void SetUp() override {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // The picking service is shared by all tests, and the handler installed by pick captures this
    // fixture, so it has to be removed here.
    void TearDown() override { ui::PickingService::shared().setHandler(nullptr); }

    // A failed write is recorded as a test failure, but the path is still returned, so the caller
    // goes on with a file that is not there.
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = folder.file(name);
        EXPECT_TRUE(base::FileManager::defaultManager().write(path, bytes));
        return path;
    }

    // Shows the picker, lets the service answer with the files (none: a cancel) and waits out the sheet.
    std::shared_ptr<Document> pick(std::optional<std::vector<std::string>> paths) {
        // The script captures paths by value, so it is still valid when the service calls it
        // later. It also stores the requested content types, and each pick overwrites them.
        ui::PickingService::shared().setHandler([this, paths](const ui::PickingService::Request& request,
                                                              ui::PickingService::Answer answer) {
            types = request.contentTypes;
            // An empty optional stands for the user cancelling, and the service is answered with
            // nullopt.
            if (!paths) return answer(std::nullopt);
            std::vector<base::URL> urls;
            for (const auto& path : *paths) urls.push_back(base::URL::fileURL(path));
            answer(urls);
        });
        // The count taken before the pick lets each call check that it caused exactly one delegate
        // call, even when earlier picks already left documents behind.
        const std::size_t before = receiver->received.size();
        picker->displayPicker();
        driver.advance(ui::ViewController::kTransitionDuration);  // presented, then answered
        driver.advance(ui::ViewController::kTransitionDuration);  // and gone
        EXPECT_EQ(receiver->received.size(), before + 1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        // A null last element is a pick that handed over no document. The empty check only matters
        // when the delegate was never called at all.
        return receiver->received.empty() ? nullptr : receiver->received.back();
    }

    // The open completes asynchronously, so the main run loop is drained until idle for the read
    // and its callback to finish. The callback must report success before the loaded data is
    // returned.
    static std::optional<base::Data> opened(Document& document) {
        std::optional<bool> success;
        document.open([&success](bool done) { success = done; });
        base::RunLoop::main().runUntilIdle();
        EXPECT_EQ(success, true);
        return document.data;
    }

    testing::TempDir folder;
    testing::ConsoleCapture console;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect{0, 0, 390, 844});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // The driver advances the fixture loop's clock, and that clock drives the picker's
    // presentation and dismissal in pick.
    ui::testing::Driver driver{window, loop.clock()};
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::shared_ptr<DocumentPicker> picker = std::make_shared<DocumentPicker>(root, receiver);
    // Holds only the content types of the latest request.
    std::vector<std::string> types;
};

// Each case writes, picks and opens one kind of file. types holds only the last request, so the
// final check shows that the PDF, text and image types are requested in that order.
TEST_F(DocumentPickerTest, APickedFileArrivesUnopenedAndOpensToItsExactBytes) {
    // Built with an explicit length, so the bytes after the embedded NUL stay in the string. The
    // C-string constructor would stop at the NUL.
    const std::string png("\x89PNG\r\n\x1a\n\0\x01\xff", 11);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {{"report.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n"}, {"notes.txt", "first line\nsecond\n"}, {"shot.png", png}};
    for (const auto& c : cases) {
        const std::string path = write(c.name, c.bytes);
        auto document = pick(std::vector<std::string>{path});
        ASSERT_TRUE(document) << c.name;
        EXPECT_EQ(document->fileURL().path(), path);
        EXPECT_EQ(picker->pickedDocument, document);
        EXPECT_FALSE(document->data);  // made, not opened
        // Comparing against the written string checks that the file is read back byte for byte,
        // binary content included.
        EXPECT_EQ(opened(*document), c.bytes) << c.name;
    }
    EXPECT_EQ(types, (std::vector<std::string>{ui::UniformType::kPDF, ui::UniformType::kText, ui::UniformType::kImage}));
}

// Two URLs come in one answer, but the delegate is called once, and the document points at the
// first path.
TEST_F(DocumentPickerTest, OnlyTheFirstOfSeveralFilesIsHandedOver) {
    const std::string first = write("a.txt", "a");
    auto document = pick(std::vector<std::string>{first, write("b.txt", "b")});
    ASSERT_TRUE(document);
    EXPECT_EQ(document->fileURL().path(), first);
}

// A cancel still calls the delegate once, with a null document.
TEST_F(DocumentPickerTest, ACancelHandsOverNoDocument) {
    EXPECT_EQ(pick(std::nullopt), nullptr);
}

// A missing file fails when it is picked, not later when it is opened. The delegate gets null, the
// pickedDocument left by the earlier pick is cleared, and exactly one error is logged.
TEST_F(DocumentPickerTest, AFileThatCannotBeReadHandsOverNoneNotTheEarlierPick) {
    ASSERT_TRUE(pick(std::vector<std::string>{write("earlier.pdf", "%PDF")}));
    EXPECT_EQ(pick(std::vector<std::string>{folder.file("gone.pdf")}), nullptr);
    EXPECT_EQ(picker->pickedDocument, nullptr);
    ASSERT_EQ(console.errors().size(), 1u);
    EXPECT_NE(console.errors()[0].find("The picked file cannot be read"), std::string::npos);
}

// A Document is used here without a picker. Saving with no URL writes to the document's own file,
// and with no data that file is created empty. Saving to another URL writes the data there and
// leaves the document's own file empty.
TEST_F(DocumentPickerTest, SavingWritesTheBytesAsTheyAreAndNothingForNoBytes) {
    Document document(base::URL::fileURL(folder.file("copy.pdf")));
    std::optional<bool> saved;
    document.save(std::nullopt, [&saved](bool done) { saved = done; });
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(saved, true);
    EXPECT_EQ(base::FileManager::defaultManager().contents(folder.file("copy.pdf")), base::Data());

    document.data = base::Data("%PDF-1.4 body");
    // A null completion is accepted here. The written bytes are already in place at the next line,
    // with no run-loop turn in between.
    document.save(base::URL::fileURL(folder.file("other.pdf")), nullptr);
    EXPECT_EQ(base::FileManager::defaultManager().contents(folder.file("other.pdf")), base::Data("%PDF-1.4 body"));
    EXPECT_EQ(opened(document), base::Data());  // opening reads its own (empty) file back as it is
}

// The picker lives as a plain value member rather than behind a shared_ptr. A pick still
// completes. Once its owner is destroyed, an answer that arrives late makes no delegate call, and
// nothing is left presented.
TEST_F(DocumentPickerTest, APickerHeldAsAPlainMemberPicksAndALateAnswerAfterItIsGoneIsDropped) {
    struct HostScreen {
        DocumentPicker picker;
    };
    const std::string path = write("plain.txt", "plain");
    // The handler stores the answer instead of replying, so the test decides when the dialog
    // answers.
    ui::PickingService::Answer pending;
    ui::PickingService::shared().setHandler(
        [&pending](const ui::PickingService::Request&, ui::PickingService::Answer answer) { pending = answer; });

    // The picker member is brace-initialised from root and receiver.
    std::unique_ptr<HostScreen> screen(new HostScreen{{root, receiver}});
    screen->picker.displayPicker();
    driver.advance(ui::ViewController::kTransitionDuration);
    ASSERT_TRUE(pending);
    pending(std::vector<base::URL>{base::URL::fileURL(path)});
    driver.advance(ui::ViewController::kTransitionDuration);
    ASSERT_EQ(receiver->received.size(), 1u);
    ASSERT_TRUE(receiver->received[0]);
    EXPECT_EQ(receiver->received[0]->fileURL().path(), path);

    // The host's screen goes away while its picker still waits for the dialog.
    screen->picker.displayPicker();
    driver.advance(ui::ViewController::kTransitionDuration);
    screen.reset();
    // This answer reaches a picker that no longer exists. The expectations below require that it
    // is ignored and that the sheet is still dismissed.
    pending(std::vector<base::URL>{base::URL::fileURL(path)});
    driver.advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(receiver->received.size(), 1u);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

// With an empty presenter and an empty delegate, displayPicker still builds its controller but
// presents nothing. A direct delegate callback still sets pickedDocument, with no one to notify.
TEST_F(DocumentPickerTest, WithoutAPresenterOrADelegateNothingHappens) {
    auto alone = std::make_shared<DocumentPicker>(std::weak_ptr<ui::ViewController>(), std::weak_ptr<DocumentDelegate>());
    alone->displayPicker();
    EXPECT_TRUE(alone->pickerController);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    alone->documentPicker(*alone->pickerController, {base::URL::fileURL(write("x.txt", "x"))});
    EXPECT_TRUE(alone->pickedDocument);
}

}  // namespace
}  // namespace velk
