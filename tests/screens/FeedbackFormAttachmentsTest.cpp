/*
 * Exercises the attachment side of FeedbackFormViewController. It covers the tile each kind of
 * attachment puts at the top of fieldsStackView, and how holding an attachment dims and disables
 * the action row. It also covers the microphone and photo-library permission paths, the document
 * and image pickers, the placeholder tile for a screen recording, and the checks a picked file
 * must pass. The fixture installs a root view controller so sheets, alerts and the player can be
 * presented, and it opens a feedback form before each test. Pickers never run for real:
 * answerPicks installs a PickingService handler with a fixed answer. TearDown clears that handler
 * and resets both permissions to undetermined, so these shared singletons carry no state into the
 * next test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "capture/MediaFiles.hpp"
#include "screens/FormFixture.hpp"
#include <velk/agent/ConfigurationDocument.hpp>
#include <velk/base/FileManager.hpp>
#include <velk/capture/AudioPlayerView.hpp>
#include <velk/capture/VLAttachmentView.hpp>
#include <velk/media/AudioSession.hpp>
#include <velk/media/Player.hpp>
#include <velk/media/PlayerViewController.hpp>
#include <velk/media/PhotoLibrary.hpp>
#include <velk/ui/AlertAction.hpp>
#include <velk/ui/AlertController.hpp>
#include <velk/ui/Button.hpp>
#include <velk/ui/DocumentPickerViewController.hpp>
#include <velk/ui/GestureRecognizer.hpp>
#include <velk/ui/ImageView.hpp>
#include <velk/ui/ImagePickerController.hpp>
#include <velk/ui/PickingService.hpp>
#include <velk/ui/StackView.hpp>
#include <velk/ui/ViewController.hpp>

namespace velk::testing {
namespace {

using media::PermissionState;

// A form in a window with a root controller, so sheets, pickers and alerts can show.
class FeedbackFormAttachmentsTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        // The root controller must be in place before the form opens, so the form has something to
        // present its sheets, alerts and player from.
        window->setRootViewController(root);
        form = open(FeedbackType::feedback);
    }

    void TearDown() override {
        // The picking service, the audio session and the photo library are process-wide
        // singletons, so each test's setup of them is undone here.
        ui::PickingService::shared().setHandler(nullptr);
        media::AudioSession::sharedInstance().setRecordPermission(PermissionState::undetermined);
        media::PhotoLibrary::shared().setAuthorizationStatus(PermissionState::undetermined);
        FormFixture::TearDown();
    }

    std::string writeFile(const std::string& name) {
        const std::string path = dir.file(name);
        // The file gets non-empty content because the form refuses empty files.
        EXPECT_TRUE(base::FileManager::defaultManager().write(path, "bytes"));
        return path;
    }

    std::shared_ptr<VLAttachmentView> topTile() const {
        const auto& arranged = form->fieldsStackView->arrangedSubviews();
        // Returns null when the stack is empty or when its first view is not a tile.
        return arranged.empty() ? nullptr : std::dynamic_pointer_cast<VLAttachmentView>(arranged.front());
    }

    int tileCount() const {
        int count = 0;
        for (const auto& view : form->fieldsStackView->arrangedSubviews()) {
            // Only attachment tiles are counted; the form's other fields in the stack are skipped.
            count += std::dynamic_pointer_cast<VLAttachmentView>(view) ? 1 : 0;
        }
        return count;
    }

    // Taps "Choose From Files" or "Choose From Library" on the upload sheet.
    void chooseFromSheet(const std::string& choice) {
        form->attachmentContainerTapped();
        // The sheet is presented through the main loop, so the loop must run before an action can
        // be tapped.
        driver->runUntilIdle();
        ASSERT_TRUE(driver->tapAlertAction(choice));
        // The clock is advanced by two transition durations so that transitions started by the
        // chosen action have run before the test reads the result.
        driver->advance(ui::ViewController::kTransitionDuration);
        driver->advance(ui::ViewController::kTransitionDuration);
    }

    void answerPicks(std::optional<std::vector<base::URL>> picked) {
        // The handler answers at once. nullopt stands for a cancelled pick, and a list stands for
        // the files chosen.
        ui::PickingService::shared().setHandler(
            [picked](const ui::PickingService::Request&, ui::PickingService::Answer answer) { answer(picked); });
    }

    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<FeedbackFormViewController> form;
};

TEST_F(FeedbackFormAttachmentsTest, EachKindShowsItsTileAtTheTopAndItsDeleteClearsEveryPath) {
    const std::string file = writeFile("shot.jpg");
    struct Case {
        AttachmentType type;
        std::function<void(FeedFormViewModel&)> attach;
    };
    // The screenshot and the file are given as file-URL strings, while the two recordings are
    // given as plain paths. The test expects each tile's url path to be the same file either way.
    const Case cases[] = {
        {AttachmentType::screenshot, [&](auto& m) { m.setScreenShotPath(base::URL::fileURL(file).absoluteString()); }},
        {AttachmentType::screenRecording, [&](auto& m) { m.setScreenRecordingPath(file); }},
        {AttachmentType::audioRecording, [&](auto& m) { m.setAudioRecordingPath(file); }},
        {AttachmentType::attachmentFile,
         [&](auto& m) {
             // For a file attachment, the URL field is set before the path, so both hold the file
             // when the path handler runs.
             m.fileAttachmentPathURL = base::URL::fileURL(file);
             m.setFileAttachmentPath(base::URL::fileURL(file).absoluteString());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.type)));
        c.attach(form->viewModel);
        auto tile = topTile();
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->type, c.type);
        ASSERT_TRUE(tile->url);
        EXPECT_EQ(tile->url->path(), file);
        // While a tile is shown, the screenshot image is dimmed below full opacity.
        EXPECT_LT(form->imageScreenshot->alpha(), 1.0);

        // Deleting the tile must clear every path and the file URL, not only the one for its own
        // kind, and must restore the image to full opacity.
        tile->deleteView();
        EXPECT_FALSE(form->viewModel.hasAttachment());
        EXPECT_FALSE(form->viewModel.fileAttachmentPathURL);
        EXPECT_EQ(tileCount(), 0);
        EXPECT_EQ(form->imageScreenshot->alpha(), 1.0);
    }
}

TEST_F(FeedbackFormAttachmentsTest, AFormOpenedWithAPictureShowsItsActionsDimmed) {
    form->closeView();
    // The form is rebuilt as a bug report from the sample configuration, and the picture is
    // attached before the action row is filled.
    form = build(FeedbackType::bug, sample);
    form->viewModel.setScreenShotPath(base::URL::fileURL(writeFile("shot.jpg")).absoluteString());
    // The actions join the row only after kAttachDelay, so the clock is advanced past it before
    // the row is read.
    loop.advance(FeedbackFormViewController::ContentStack::kAttachDelay);
    const auto& row = form->actionHStack->arrangedSubviews();
    ASSERT_FALSE(row.empty());
    for (const auto& action : row) {
        // Each action is a stack view that takes no touches, and each of its parts is dimmed while
        // the picture is held.
        EXPECT_FALSE(action->isUserInteractionEnabled());
        const auto container = std::dynamic_pointer_cast<ui::StackView>(action);
        ASSERT_TRUE(container);
        for (const auto& part : container->arrangedSubviews()) {
            EXPECT_LT(part->alpha(), 1.0);
        }
    }
    EXPECT_LT(form->imageScreenshot->alpha(), 1.0);

    // Deleting the picture turns every action back on.
    topTile()->deleteView();
    for (const auto& action : row) {
        EXPECT_TRUE(action->isUserInteractionEnabled());
    }
    EXPECT_EQ(form->imageScreenshot->alpha(), 1.0);
}

TEST_F(FeedbackFormAttachmentsTest, WhileAnAttachmentIsHeldNoActionDoesAnything) {
    form->viewModel.setScreenShotPath(base::URL::fileURL(writeFile("shot.jpg")).absoluteString());
    // Recording permission is granted, so the audio tap would open its dialog if it were not
    // blocked by the held picture.
    media::AudioSession::sharedInstance().setRecordPermission(PermissionState::granted);
    form->attachmentContainerTapped();
    form->audioRecordingContainerTapped();
    form->screenshotContainerTapped();
    form->videoRecordingContainerTapped();
    driver->runUntilIdle();
    // Neither the upload sheet, a permission alert nor the audio dialog may appear.
    EXPECT_EQ(driver->presentedAlert(), nullptr);
    EXPECT_EQ(driver->findByIdentifier("velk.audioDialog"), nullptr);
    EXPECT_EQ(tileCount(), 1);
    // The recording tap also must not start a recording while an attachment is held.
    EXPECT_EQ(form->viewModel.screenRecordingPath(), std::nullopt);
}

// The microphone: granted opens the dialog over the form; denied (asked or stored) says why instead.
TEST_F(FeedbackFormAttachmentsTest, TheAudioActionFollowsTheMicrophonePermission) {
    struct Case {
        PermissionState state;
        bool promptAnswer;
        bool dialog;
    };
    auto& session = media::AudioSession::sharedInstance();
    // The three cases are a stored denial with a prompt that would say yes, an undetermined
    // permission answered no, and an undetermined permission answered yes. Only the last opens the
    // dialog, so the prompt's answer counts only while the permission is undetermined.
    for (const Case c : {Case{PermissionState::denied, true, false}, Case{PermissionState::undetermined, false, false},
                         Case{PermissionState::undetermined, true, true}}) {
        // The trace packs the state and the prompt answer into one number, so a failure shows
        // which case failed.
        SCOPED_TRACE(static_cast<int>(c.state) * 10 + c.promptAnswer);
        session.setRecordPermission(c.state);
        session.setRecordPermissionPrompt([answer = c.promptAnswer](auto respond) { respond(answer); });
        form->audioRecordingContainerTapped();
        driver->runUntilIdle();
        bool hasDialog = false;
        for (const auto& view : form->subviews()) {
            if (auto dialog = std::dynamic_pointer_cast<AudioPlayerView>(view)) {
                hasDialog = true;
                // The dialog is removed so that the next case starts with none on the form.
                dialog->removeFromSuperview();
            }
        }
        EXPECT_EQ(hasDialog, c.dialog);
        auto alert = driver->presentedAlert();
        // Each case yields exactly one of the two results: the dialog or the alert.
        EXPECT_EQ(alert != nullptr, !c.dialog);
        if (alert) {
            EXPECT_EQ(alert->message(), ConfigurationDocument::localizedText(AppManager::shared().localization,
                                                                              "velk_audio_recording_alert_error"));
            // The alert is dismissed without animation so that the next case can present its own.
            root->dismiss(false);
        }
    }
}

TEST_F(FeedbackFormAttachmentsTest, APickedDocumentIsAttachedAndACancelledPickChangesNothing) {
    // A cancelled pick must leave the form with no path, no upload URL and no tile.
    answerPicks(std::nullopt);
    chooseFromSheet("Choose From Files");
    EXPECT_FALSE(form->viewModel.hasAttachment());
    EXPECT_FALSE(form->fileUploadURL);
    EXPECT_EQ(tileCount(), 0);

    const base::URL file = base::URL::fileURL(writeFile("notes.txt"));
    answerPicks(std::vector<base::URL>{file});
    chooseFromSheet("Choose From Files");
    // The path is stored as the URL's absolute string, while the file URL and fileUploadURL both
    // point at the same file.
    EXPECT_EQ(form->viewModel.fileAttachmentPath(), file.absoluteString());
    EXPECT_EQ(form->viewModel.fileAttachmentPathURL->path(), file.path());
    EXPECT_EQ(form->fileUploadURL->path(), file.path());
    ASSERT_TRUE(topTile());
    EXPECT_EQ(topTile()->type, AttachmentType::attachmentFile);
}

// The library asks its permission first; a refusal says so and no picker shows.
TEST_F(FeedbackFormAttachmentsTest, TheLibraryPickerFollowsThePhotoPermission) {
    const base::URL picture = base::URL::fileURL(writeFile("pic.png"));
    auto& library = media::PhotoLibrary::shared();
    struct Case {
        PermissionState state;
        bool promptAnswer;
        bool attached;
    };
    // These are the same three permission cases as for the microphone. Only the undetermined
    // permission answered yes reaches the picker.
    for (const Case c : {Case{PermissionState::denied, true, false}, Case{PermissionState::undetermined, false, false},
                         Case{PermissionState::undetermined, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.state) * 10 + c.promptAnswer);
        library.setAuthorizationStatus(c.state);
        library.setAuthorizationPrompt([answer = c.promptAnswer](auto respond) { respond(answer); });
        answerPicks(std::vector<base::URL>{picture});
        chooseFromSheet("Choose From Library");
        EXPECT_EQ(form->viewModel.fileAttachmentPath().has_value(), c.attached);
        if (!c.attached) {
            ASSERT_TRUE(driver->presentedAlert());
            // A refusal shows the form's fixed photo-library message.
            EXPECT_EQ(driver->presentedAlert()->message(), FeedbackFormViewController::kPhotoLibraryDeniedMessage);
            root->dismiss(false);
        }
    }
    // Even after the granted case attached the picture, fileAttachmentPathURL is expected to stay
    // empty, so a pick from the library sets only the path.
    EXPECT_FALSE(form->viewModel.fileAttachmentPathURL);
}

TEST_F(FeedbackFormAttachmentsTest, APickWithAMovieAndAPictureAttachesTheMovieOnly) {
    ui::ImagePickerController picker;
    ui::ImagePickerInfo info;
    info.mediaURL = base::URL::fileURL(writeFile("clip.mp4"));
    info.imageURL = base::URL::fileURL(writeFile("frame.png"));
    // The picker delegate is called directly. Given both a movie and a picture, the form keeps the
    // movie URL and shows one tile.
    form->imagePickerControllerDidFinishPicking(picker, info);
    EXPECT_EQ(form->viewModel.fileAttachmentPath(), info.mediaURL->absoluteString());
    EXPECT_EQ(tileCount(), 1);
}

// The form starts with a recording tile kept off screen, answering taps: with a recording held the tap shows the tile
// on top and plays the recording full-window, its delete clears the form; without a recording the tap does nothing.
TEST_F(FeedbackFormAttachmentsTest, ThePlaceholderTileShowsAndPlaysTheRecordingHeld) {
    // The form creates a screen-recording tile up front, with no URL and not placed in any view.
    const auto placeholder = form->recordingView;
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->type, AttachmentType::screenRecording);
    EXPECT_FALSE(placeholder->url);
    EXPECT_FALSE(placeholder->superview());
    ASSERT_EQ(placeholder->gestureRecognizers().size(), 1u);
    // The tap goes through the tile's only gesture recognizer by its selector name. With no
    // recording held, it neither shows the tile nor presents a player.
    ASSERT_TRUE(form->perform("handleTap:", placeholder->gestureRecognizers().front()));
    driver->advance(ui::ViewController::kTransitionDuration);
    EXPECT_FALSE(placeholder->superview());
    EXPECT_FALSE(root->presentedViewController());

    const std::string movie = dir.file("movie.mp4");
    writeMovie(movie, 20);
    // A second form is loaded from its nib and set up by hand. Its type, details, window and
    // recording path must all be set before updateFeedbackForm builds it.
    auto held = ui::View::loadFromNib<FeedbackFormViewController>();
    held->setFrame(window->bounds());
    window->addSubview(held);
    held->feedbackType = FeedbackType::bug;
    held->detailDictionay = sample;
    held->mainWindow = window;
    held->viewModel.setScreenRecordingPath(movie);
    held->updateFeedbackForm();
    // The recording tile is ready once the attach delay has passed, and it stays out of the view
    // tree until it is tapped.
    loop.advance(FeedbackFormViewController::ContentStack::kAttachDelay);
    const auto tile = held->recordingView;
    ASSERT_TRUE(tile && tile->url);
    EXPECT_EQ(tile->url->path(), movie);
    EXPECT_FALSE(tile->superview());
    ASSERT_TRUE(held->perform("handleTap:", tile->gestureRecognizers().front()));
    driver->advance(ui::ViewController::kTransitionDuration);
    // The tap places the tile first in the stack and presents a player controller whose rate above
    // zero means it is playing.
    EXPECT_EQ(held->fieldsStackView->arrangedSubviews().front(), tile);
    auto player = std::dynamic_pointer_cast<media::PlayerViewController>(root->presentedViewController());
    ASSERT_TRUE(player && player->player());
    EXPECT_GT(player->player()->rate(), 0);
    root->dismiss(false);

    // Deleting the tile clears the held form's attachment, takes the tile out again and restores
    // the image's opacity.
    tile->deleteView();
    EXPECT_FALSE(held->viewModel.hasAttachment());
    EXPECT_FALSE(tile->superview());
    EXPECT_EQ(held->imageScreenshot->alpha(), 1.0);
    held->closeView();
}

// A picked file that cannot go with the report is refused when it is picked, with its reason (or the size alert)
// once the picker has gone, and nothing is attached.
TEST_F(FeedbackFormAttachmentsTest, APickedFileThatCannotBeSentIsRefusedWithItsReason) {
    auto& files = base::FileManager::defaultManager();
    // A folder named like a PDF checks that the form looks at what the file is, not at its
    // extension.
    const std::string folder = dir.file("notes.pdf");
    std::filesystem::create_directory(folder);
    const std::string pipe = dir.file("feed.txt");
    // A named pipe exists on disk but is not a regular file.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string empty = dir.file("empty.txt");
    ASSERT_TRUE(files.write(empty, ""));
    const std::string locked = dir.file("locked.txt");
    ASSERT_TRUE(files.write(locked, "secret"));
    // No permission bits are left, so only a process that may read any file can still open this
    // one.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    const std::string big = dir.file("big.mov");
    ASSERT_TRUE(files.write(big, ""));
    const long long limitMB = 2;
    // uploadLimitBytes(2) + 1 is one byte over the 2 MB limit, while the next file is exactly at
    // it. The limit is inclusive, so the file at the limit is accepted.
    std::filesystem::resize_file(big, FeedFormViewModel::uploadLimitBytes(limitMB) + 1);
    const std::string atLimit = dir.file("limit.mov");
    ASSERT_TRUE(files.write(atLimit, ""));
    std::filesystem::resize_file(atLimit, FeedFormViewModel::uploadLimitBytes(limitMB));
    // The form reads the size limit from its details under uploadFileMaxSize.
    form->detailDictionay["uploadFileMaxSize"] = limitMB;

    struct Case {
        std::string path;
        std::string alert;  // empty: attached
    };
    // Each refusal names the file by its last path component. A file that is too large instead
    // gets the size alert with the limit in MB.
    const Case cases[] = {
        {dir.file("gone.pdf"), "\"gone.pdf\" cannot be attached: the file is no longer there."},
        {folder, "\"notes.pdf\" cannot be attached: it is a folder."},
        {pipe, "\"feed.txt\" cannot be attached: it is not a regular file."},
        {"/dev/null", "\"null\" cannot be attached: it is not a regular file."},
        {empty, "\"empty.txt\" cannot be attached: the file is empty."},
        // Whoever may read every file (root) reads this one too.
        {locked, ::geteuid() == 0 ? "" : "\"locked.txt\" cannot be attached: the file cannot be read."},
        {big, "Maximum allowed file size is 2MB"},
        {atLimit, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        answerPicks(std::vector<base::URL>{base::URL::fileURL(c.path)});
        chooseFromSheet("Choose From Files");
        if (c.alert.empty()) {
            EXPECT_TRUE(form->viewModel.fileAttachmentPath());
            ASSERT_TRUE(topTile());
            topTile()->deleteView();
            // An accepted file is deleted so the next case starts with no attachment.
            continue;
        }
        ASSERT_TRUE(driver->presentedAlert());
        EXPECT_EQ(driver->presentedAlert()->message(), c.alert);
        // Tapping the alert's first action dismisses it before the next pick.
        driver->tapAlertAction(driver->alertActionTitles().front());
        EXPECT_FALSE(form->viewModel.hasAttachment());
        EXPECT_EQ(tileCount(), 0);
    }
    // The library's picks are checked alike.
    media::PhotoLibrary::shared().setAuthorizationStatus(PermissionState::granted);
    answerPicks(std::vector<base::URL>{base::URL::fileURL(empty)});
    chooseFromSheet("Choose From Library");
    ASSERT_TRUE(driver->presentedAlert());
    EXPECT_EQ(driver->presentedAlert()->message(), "\"empty.txt\" cannot be attached: the file is empty.");
    EXPECT_FALSE(form->viewModel.hasAttachment());
}

// One tap on "Choose From Files" asks the host's picker once, however long it takes to answer, and a second tap
// while the sheet leaves (a double click) asks nothing more.
TEST_F(FeedbackFormAttachmentsTest, OneChooseFromFilesTapAsksTheHostOnce) {
    int asked = 0;
    ui::PickingService::Answer answer;
    // This handler keeps the answer without calling it, which stands for a host that has not
    // replied yet.
    ui::PickingService::shared().setHandler([&](const ui::PickingService::Request&, ui::PickingService::Answer later) {
        ++asked;
        answer = later;
    });
    form->attachmentContainerTapped();
    driver->runUntilIdle();
    auto sheet = driver->presentedAlert();
    ASSERT_TRUE(sheet);
    std::shared_ptr<ui::Button> choice;
    for (const auto& action : sheet->actions()) {
        if (action->title() == "Choose From Files") choice = sheet->buttonFor(*action);
    }
    ASSERT_TRUE(choice);
    ASSERT_TRUE(driver->tap(*choice));
    // The second tap comes while the sheet is leaving. Its result is not asserted; only that it
    // asks the host nothing more.
    driver->tap(*choice);
    // Four transition durations give any late second request time to appear before the count is
    // checked.
    for (int turn = 0; turn < 4; ++turn) driver->advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(answer);
    // Answering late still attaches the file, and it does not make the form ask again.
    answer(std::vector<base::URL>{base::URL::fileURL(writeFile("notes.txt"))});
    driver->advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form->viewModel.fileAttachmentPath());
}

}  // namespace
}  // namespace velk::testing
